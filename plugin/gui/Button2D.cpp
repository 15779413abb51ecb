/*
 * Shows a button from an atlas film strip and turns presses into values. The constructor adds one
 * image state per frame, and showFrame() picks among them. Mouse presses and releases go through
 * setValue() where listeners must hear of them, while update() brings in the parameter's value
 * silently. The member value is shared by all these paths and decides which frame a toggle rests
 * on.
 */
#include "gui/Button2D.h"

#include "gui/GUICommons.h"
#include "processor/AudioFXParameter.h"

#include <cmath>

namespace
{
bool isKnown (ButtonType t)
{
    return t >= ButtonType::ToggleFourFrame && t <= ButtonType::ShowWhilePressed;
}

int framesOf (ButtonType t)
{
    switch (t)
    {
        case ButtonType::Toggle:
        case ButtonType::Momentary: return 2;
        case ButtonType::ShowWhilePressed: return 1;
        case ButtonType::ToggleFourFrame:
        case ButtonType::MomentaryFourFrame:
        case ButtonType::Trigger:
        default: return 4;
    }
}
} // namespace

juce::String Button2DDef::check (const DefinitionLimits& limits) const
{
    if (auto fault = checkDrawn (limits, "a button"); fault.isNotEmpty())
        return fault;

    if (auto fault = checkIndex ("highlightImageIndex", highlightImageIndex, limits.imagePairCount, "atlas pair"); fault.isNotEmpty())
        return fault;

    if (auto fault = checkIndex ("audioParameterIndex", audioParameterIndex, limits.parameterCount, "parameter"); fault.isNotEmpty())
        return fault;

    // This type is added without a film strip, so there is no strip to check.
    if (buttonType == ButtonType::ShowWhilePressed)
        return {};

    const auto frames = framesOf (buttonType);
    return checkFirstFilmStrip (frames, frames);
}

Button2D::Button2D (Button2DDef* d, GUICommons* c, OpenGLMultiImage* i, OpenGLMultiImage* h)
    : GUIElement (d, c, i), def (d)
{
    highlightImage = h;

    if (def == nullptr)
        return;

    refuse (def->check ({}));
    handCursor = def->handCursor;
    knownType = isKnown (def->buttonType);
    type = def->buttonType;
    frameCount = framesOf (def->buttonType);

    if (image != nullptr && ! def->textureRects.empty())
    {
        const auto mode = type == ButtonType::ShowWhilePressed ? FilmStripMode::None : filmStripModeOf (0);
        const auto sub = image->addSubMesh (def->textureRects[0], mode, frameCount, frameCount, true, defaultClipWindow());
        subMeshIndices.push_back (sub);

        // States are added in frame order, so a state's number is its frame's number; showFrame()
        // and boundsChanged() depend on that.
        for (int f = 0; f < frameCount; ++f)
            image->addState (unitRect(), 0.0f, f, sub);
    }

    if (highlightImage != nullptr)
    {
        highlightSubMesh = highlightImage->addSubMesh (def->highlightTextureRect, FilmStripMode::None, frameCount,
                                                       frameCount, true, defaultClipWindow());

        for (int f = 0; f < frameCount; ++f)
            highlightImage->addState (unitRect(), 0.0f, 0, highlightSubMesh);

        highlightImage->setState (0, highlightSubMesh);
    }

    if (commons != nullptr)
        addListener (commons);

    if (! subMeshIndices.empty())
    {
        image->setOverlayColour (subMeshIndices[0], juce::PixelARGB (0, 255, 255, 255));
        image->setState (0, subMeshIndices[0]);
    }
}

// The resting frame for value 1. Four-frame strips run off, off pressed, on, on pressed, so it is
// 2; two-frame strips hold off and on, so it is 1.
int Button2D::onFrame() const
{
    switch (frameCount)
    {
        case 2: return 1;
        case 4: return 2;
        default: return 0; // a one-frame button has nothing else to show
    }
}

void Button2D::showFrame (int frame)
{
    if (image != nullptr && ! subMeshIndices.empty())
        image->setState (juce::jlimit (0, frameCount - 1, frame), subMeshIndices[0]);
}

int Button2D::getShownFrame() const
{
    return image != nullptr && ! subMeshIndices.empty() ? image->getCurrentState (subMeshIndices[0]) : -1;
}

int Button2D::getAudioParameterIndex() const
{
    return def != nullptr ? def->audioParameterIndex : -1;
}

void Button2D::setValue (float newValue, bool updateImage, bool notify)
{
    // NaN differs from everything, itself included, so it is stored each time. Only exactly 1
    // counts as on: 0.5 or NaN shows frame 0.
    if (newValue != value || std::isnan (newValue) || std::isnan (value))
    {
        value = newValue;

        if (updateImage)
            showFrame (newValue == 1.0f ? onFrame() : 0);
    }

    // An unchanged value skips the redraw above but is still reported when notify is set.
    if (! notify || def == nullptr)
        return;

    ParamStructType record;
    record.elementName = def->name;
    record.audioParameterIndex = def->audioParameterIndex;
    record.value = value;
    record.recordUndo = def->recordUndo;

    auto* parameter = commons != nullptr ? commons->getParameter (def->audioParameterIndex) : nullptr;

    if (parameter != nullptr)
    {
        record.parameterType = parameter->type;
        // Opened before the broadcast and closed after it, so a change that a listener makes to
        // the parameter while handling the record falls inside one gesture.
        commons->openGesture (def->audioParameterIndex);
    }

    broadcast (record);

    if (parameter != nullptr)
        commons->closeGesture (def->audioParameterIndex);
}

void Button2D::mouseDown (const juce::MouseEvent& event)
{
    if (! isAcceptedPress (event))
        return;

    // mouseUp() acts only while this is set, so a release without an accepted press changes
    // nothing.
    pressed = true;
    juce::Component::unfocusAllComponents();

    if (! knownType)
        return;

    // Toggles and Trigger report on the press; the other types only store 1 here and report 0 on
    // release. For toggles, setValue() first shows the resting frame and showFrame() then replaces
    // it with the pressed one: a four-frame toggle that is off takes value 1, shows frame 2, then
    // 3, and mouseUp() leaves it at 2. One that is on takes value 0, shows 0, then 1, and ends at
    // 0.
    switch (type)
    {
        case ButtonType::ToggleFourFrame:
            if (value == 1.0f) { setValue (0.0f, true, true); showFrame (1); }
            else               { setValue (1.0f, true, true); showFrame (3); }
            break;
        case ButtonType::Toggle:
            if (value == 1.0f) { setValue (0.0f, true, true); showFrame (0); }
            else               { setValue (1.0f, true, true); showFrame (1); }
            break;
        case ButtonType::MomentaryFourFrame: value = 1.0f; showFrame (3); break;
        case ButtonType::Momentary:          value = 1.0f; showFrame (1); break;
        case ButtonType::Trigger:            setValue (1.0f, false, true); showFrame (3); break;
        case ButtonType::ShowWhilePressed:   value = 1.0f; setVisibleGL (true); break;
    }
}

void Button2D::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || ! pressed)
        return;

    pressed = false;

    if (! knownType)
        return;

    // Trigger clears its value without a report, so listeners get a single 1 per click and no 0.
    switch (type)
    {
        case ButtonType::ToggleFourFrame:    showFrame (value == 1.0f ? 2 : 0); break;
        case ButtonType::Toggle:             break;
        case ButtonType::MomentaryFourFrame:
        case ButtonType::Momentary:          setValue (0.0f, false, true); showFrame (0); break;
        case ButtonType::Trigger:            value = 0.0f; showFrame (0); break;
        case ButtonType::ShowWhilePressed:   setValue (0.0f, false, true); setVisibleGL (false); break;
    }
}

void Button2D::mouseEnter (const juce::MouseEvent&)
{
    if (handCursor)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Button2D::mouseExit (const juce::MouseEvent&)
{
    if (handCursor)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void Button2D::setVisibleGL (bool v)
{
    // ShowWhilePressed ignores v and follows its value, so mouseDown() and mouseUp() must change
    // the value before they call this.
    visibleGL = (knownType && type == ButtonType::ShowWhilePressed) ? value != 0.0f : v;
    setSubMeshesVisible (visibleGL);
}

void Button2D::update()
{
    if (! visibleGL || def == nullptr || commons == nullptr)
        return;

    // Notify is false, or the parameter's own value would be reported back as if the user had
    // changed it. An equal value leaves the frame alone, so a toggle's pressed frame stays while
    // the parameter agrees with it.
    if (auto* parameter = commons->getParameter (def->audioParameterIndex))
        setValue (parameter->getValue(), true, false);
}

void Button2D::setHighlightColour (juce::Colour colour)
{
    // The separate highlight picture takes the colour itself, while the button's own picture takes
    // what highlightTint() makes of it.
    if (highlightImage != nullptr && highlightSubMesh >= 0)
        highlightImage->setOverlayColour (highlightSubMesh, toPixel (colour));

    if (image != nullptr && ! subMeshIndices.empty())
        image->setOverlayColour (subMeshIndices[0], highlightTint (colour));
}

void Button2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    canvas.setSize (elementBounds.getWidth(), elementBounds.getHeight());

    if (globalAreas.empty())
        return;

    // Only the first area is used. Every frame's state gets it, not just the one shown, so a later
    // showFrame() draws in the new place.
    const auto& area = globalAreas[0];

    for (int f = 0; f < frameCount; ++f)
    {
        if (image != nullptr && ! subMeshIndices.empty())
            image->updateState (area, 0.0f, f, subMeshIndices[0], f, f == frameCount - 1);

        if (highlightImage != nullptr && highlightSubMesh >= 0)
            highlightImage->updateState (area, 0.0f, 0, highlightSubMesh, f, true);
    }

    if (image != nullptr && ! subMeshIndices.empty())
        image->setState (image->getCurrentState (subMeshIndices[0]), subMeshIndices[0]);

    if (highlightImage != nullptr && highlightSubMesh >= 0)
        highlightImage->setState (highlightImage->getCurrentState (highlightSubMesh), highlightSubMesh);
}
