/*
 * Shows one parameter as a handle with stateCount positions and turns mouse input into value
 * changes. Dragging and the wheel call setValue, which moves the handle and broadcasts a record;
 * update() goes the other way and reads the parameter back into value. A drag and a wheel series
 * each hold a gesture through their own flag, and both end with a setValue that asks for undo,
 * followed by the release. The constructor adds the states with placeholder places, which
 * boundsChanged later fills.
 */
#include "gui/Slider2D.h"

#include "gui/GUICommons.h"
#include "processor/AudioFXParameter.h"

#include <cmath>

juce::String Slider2DDef::check (const DefinitionLimits& limits) const
{
    if (auto fault = checkDrawn (limits, "a slider"); fault.isNotEmpty())
        return fault;

    const auto who = describe();

    if (stateCount < 2)
        return who + "stateCount is " + juce::String (stateCount) + "; a slider needs at least 2 states";

    if (frameCount < 1)
        return who + "frameCount is " + juce::String (frameCount) + "; it needs at least 1";

    if (auto fault = checkFirstFilmStrip (frameCount, framesPerColumn); fault.isNotEmpty())
        return fault;

    if (handleWidth < 0 || handleHeight < 0)
        return who + "handleWidth and handleHeight must not be negative";

    if (auto fault = checkIndex ("highlightImageIndex", highlightImageIndex, limits.imagePairCount, "atlas pair"); fault.isNotEmpty())
        return fault;

    if (auto fault = checkIndex ("audioParameterIndex", audioParameterIndex, limits.parameterCount, "parameter"); fault.isNotEmpty())
        return fault;

    return {};
}

Slider2D::Slider2D (Slider2DDef* d, GUICommons* c, OpenGLMultiImage* i, OpenGLMultiImage* h)
    : GUIElement (d, c, i), def (d)
{
    highlightImage = h;

    if (def == nullptr)
        return;

    refuse (def->check ({}));
    // Held at 2 or more even for a faulty record, because boundsChanged divides by stateCount - 1.
    stateCount = juce::jmax (2, def->stateCount);

    if (image != nullptr && ! def->textureRects.empty())
    {
        const auto sub = image->addSubMesh (def->textureRects[0], filmStripModeOf (0), def->frameCount,
                                            def->framesPerColumn, true, defaultClipWindow());
        subMeshIndices.push_back (sub);

        for (int s = 0; s < stateCount; ++s)
            image->addState (unitRect(), 0.0f, 0, sub);

        image->setState (0, sub);
        image->setOverlayColour (sub, juce::PixelARGB (0, 255, 255, 255));
    }

    if (highlightImage != nullptr)
    {
        highlightSubMesh = highlightImage->addSubMesh (def->highlightTextureRect, FilmStripMode::None, def->frameCount,
                                                       def->framesPerColumn, true, defaultClipWindow());

        for (int s = 0; s < stateCount; ++s)
            highlightImage->addState (unitRect(), 0.0f, 0, highlightSubMesh);

        highlightImage->setState (0, highlightSubMesh);
    }

    if (commons != nullptr)
        addListener (commons);
}

Slider2D::~Slider2D()
{
    // A gesture the host saw begin must end, even when the editor closes mid-drag.
    releaseGesture (dragOwnsGesture);
    releaseGesture (wheelOwnsGesture);
}

int Slider2D::getAudioParameterIndex() const
{
    return def != nullptr ? def->audioParameterIndex : -1;
}

// Cuts down to a state: with 11 states, 0.57 gives 5 and 0.99 still gives 9. The negated test also
// sends NaN to state 0.
int Slider2D::stateForValue (float v) const
{
    if (! (v > 0.0f))
        return 0;

    return juce::jlimit (0, stateCount - 1, (int) (juce::jmin (v, 1.0f) * (float) (stateCount - 1)));
}

void Slider2D::showValue()
{
    const auto state = stateForValue (value);

    if (image != nullptr && ! subMeshIndices.empty())
        image->setState (state, subMeshIndices[0]);

    if (highlightImage != nullptr && highlightSubMesh >= 0)
        highlightImage->setState (state, highlightSubMesh);
}

// Each flag holds at most one gesture at a time, and none is opened without a parameter, so
// releaseGesture closes just what was opened here.
void Slider2D::takeGesture (bool& owner)
{
    if (owner || def == nullptr || commons == nullptr || commons->getParameter (def->audioParameterIndex) == nullptr)
        return;

    owner = true;
    commons->openGesture (def->audioParameterIndex);
}

void Slider2D::releaseGesture (bool& owner)
{
    if (! owner)
        return;

    // Cleared first, so a call that comes back here during closeGesture does not close the gesture
    // twice.
    owner = false;

    if (commons != nullptr && def != nullptr)
        commons->closeGesture (def->audioParameterIndex);
}

// Broadcasts even when the value stays the same, because mouseUp and endRestingWheel repeat the
// current value only to pass recordUndo as true. NaN leaves the value alone, but the record still
// goes out with the old one.
void Slider2D::setValue (float newValue, bool recordUndo, bool)
{
    if (def == nullptr)
        return;

    if (newValue != value && ! std::isnan (newValue))
    {
        value = juce::jlimit (0.0f, 1.0f, newValue);
        showValue();
    }

    ParamStructType record;
    record.elementName = def->name;
    record.audioParameterIndex = def->audioParameterIndex;
    record.value = value;
    record.recordUndo = def->recordUndo && recordUndo;

    if (commons != nullptr)
        if (auto* parameter = commons->getParameter (def->audioParameterIndex))
            record.parameterType = parameter->type;

    broadcast (record);
}

void Slider2D::mouseDown (const juce::MouseEvent& event)
{
    if (! isAcceptedPress (event))
        return;

    pressed = true;
    juce::Component::unfocusAllComponents();
    takeGesture (dragOwnsGesture);
}

void Slider2D::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || ! pressed || def == nullptr)
        return;

    const auto horizontal = def->orientation == SliderOrientation::Horizontal;
    const auto d = horizontal ? event.getDistanceFromDragStartX() : event.getDistanceFromDragStartY();
    float step = 0.0f;

    // Dragging down counts as positive, so value - step lowers a vertical slider; the horizontal
    // sign is flipped, so dragging right raises the value. Any other orientation leaves step at 0.
    if (def->orientation == SliderOrientation::Vertical)
        step = (float) (d - lastDragDistance) * dragStepPerPixel;
    else if (horizontal)
        step = (float) (d - lastDragDistance) * -dragStepPerPixel;

    if (event.mods.isShiftDown())
        step *= fineFactor;

    setValue (value - step, false);
    // Steps are differences between events, so Shift can change the rate mid-drag without a jump,
    // and turning back at either end changes the value at once.
    lastDragDistance = d;
}

void Slider2D::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || ! pressed)
        return;

    pressed = false;
    // Has to come before the release, so that the undo record falls inside the gesture.
    setValue (value, true);
    lastDragDistance = 0;
    releaseGesture (dragOwnsGesture);
}

void Slider2D::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Unreversed, a positive deltaY gives a negative step, which is subtracted below and so raises
    // the value; deltaX works the opposite way.
    auto step = (wheel.deltaY - wheel.deltaX) * (wheel.isReversed ? wheelStep : -wheelStep);

    if (event.mods.isShiftDown())
        step *= fineWheelFactor;

    // The first event of a series opens the gesture and later ones only restart the tick count;
    // endRestingWheel closes it once the wheel has been still.
    if (wheelState == WheelState::Resting)
        takeGesture (wheelOwnsGesture);

    setValue (value - step, false);
    wheelState = WheelState::Open;
    ticksSinceWheel = 0;
}

void Slider2D::mouseDoubleClick (const juce::MouseEvent&)
{
    if (def == nullptr || commons == nullptr)
        return;

    auto* parameter = commons->getParameter (def->audioParameterIndex);

    if (parameter == nullptr)
        return;

    // Its own gesture, counted with any the slider holds, so a wheel movement still open
    // does not see its gesture ended under it.
    commons->openGesture (def->audioParameterIndex);
    // The slider's own value is not touched here; update() reads the default back from the
    // parameter on a later tick while the slider is visible.
    const auto v = parameter->getDefaultValue();
    parameter->setValue (v);
    parameter->sendValueChangedMessageToListeners (v);
    commons->closeGesture (def->audioParameterIndex);
}

void Slider2D::update()
{
    // A hidden slider stops following its parameter and catches up on the first tick after it is
    // shown.
    if (visibleGL && def != nullptr && commons != nullptr)
    {
        if (auto* parameter = commons->getParameter (def->audioParameterIndex))
        {
            const auto v = parameter->getValue();

            if (v != value && ! std::isnan (v))
            {
                value = juce::jlimit (0.0f, 1.0f, v);
                showValue();
            }
        }
    }

    // Stands outside the visibility test, so a wheel gesture still ends if the slider is hidden in
    // the meantime.
    endRestingWheel();
}

void Slider2D::endRestingWheel()
{
    // Tests the count from before this tick: if wheelIdleTicks were 3, the gesture would end on
    // the fourth tick after the last wheel event.
    const auto before = ticksSinceWheel++;

    if (before >= wheelIdleTicks && wheelState == WheelState::Open)
    {
        wheelState = WheelState::Resting;
        setValue (value, true);
        releaseGesture (wheelOwnsGesture);
    }
}

void Slider2D::setVisibleGL (bool v)
{
    visibleGL = v;
    setSubMeshesVisible (v);
}

void Slider2D::setHighlightColour (juce::Colour colour)
{
    if (highlightImage != nullptr && highlightSubMesh >= 0)
        highlightImage->setOverlayColour (highlightSubMesh, toPixel (colour));

    if (image != nullptr && ! subMeshIndices.empty())
        image->setOverlayColour (subMeshIndices[0], highlightTint (colour));
}

void Slider2D::boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    canvas.setSize (elementBounds.getWidth(), elementBounds.getHeight());

    if (def == nullptr || globalAreas.empty() || areas.empty())
        return;

    const auto& a = areas[0];
    const auto& g = globalAreas[0];
    const auto last = stateCount - 1;
    const bool vertical = def->orientation == SliderOrientation::Vertical;

    if (! vertical && def->orientation != SliderOrientation::Horizontal)
        return;

    // The handle's own size comes off the travel. An area 110 high, a handle of 10 and 11 states
    // give a step of 10 at scale 1, with state 0 at the bottom, 100 down, and state 10 at the top.
    const auto travel = vertical ? a.getHeight() - def->handleHeight : a.getWidth() - def->handleWidth;
    const auto step = (double) ((float) travel / (float) last) * (vertical ? scaleY : scaleX);
    const bool knob = a.getWidth() == a.getHeight() && filmStripModeOf (0) == FilmStripMode::None;
    const auto w = def->handleWidth * scaleX, h = def->handleHeight * scaleY;
    const bool hasSub = image != nullptr && ! subMeshIndices.empty();
    const bool hasHighlight = highlightImage != nullptr && highlightSubMesh >= 0;

    for (int s = 0; s <= last; ++s)
    {
        const juce::Rectangle<double> place = vertical ? juce::Rectangle<double> (g.getX(), g.getY() + (last - s) * step, w, h)
                                                       : juce::Rectangle<double> (g.getX() + s * step, g.getY(), w, h);
        // Spreads 270 degrees evenly over the states, from 135 at state 0 to -135 at the last;
        // with 11 states, state 5 stands at 0. The highlight is placed without rotation.
        const auto rotation = knob ? 135.0f - 270.0f * (float) s / (float) last : 0.0f;
        const auto frame = frameOfState (s, stateCount, def->frameCount);

        if (hasSub)
            image->updateState (place, rotation, frame, subMeshIndices[0], s, s == last);
        if (hasHighlight)
            highlightImage->updateState (place, 0.0f, frame, highlightSubMesh, s, s == last);
    }

    // Selects the current state again so that the sub-mesh takes up the place just written for it.
    if (hasSub)
        image->setState (image->getCurrentState (subMeshIndices[0]), subMeshIndices[0]);
    if (hasHighlight)
        highlightImage->setState (highlightImage->getCurrentState (highlightSubMesh), highlightSubMesh);
}
