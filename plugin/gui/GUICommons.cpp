#include "gui/GUICommons.h"

#include "gui/JuceGUIDesktop.h"
#include "processor/AudioFXParameter.h"
#include "processor/EditorConnection.h"
#include "processor/ElementNames.h"

#include <cmath>
#include <type_traits>

namespace
{
bool listsView (const CommonDef& d, Views view)
{
    return std::find (d.views.begin(), d.views.end(), view) != d.views.end();
}
} // namespace

GUICommons::GUICommons()
    : desktop (std::make_unique<JuceGUIDesktop> (*this))
{
    setOpaque (false);
    setInterceptsMouseClicks (false, true);
}

GUICommons::~GUICommons()
{
    // The render thread reads the images and the definition's atlas records: it stops first
    // (the most-derived destructor has normally done this already), then the timer, then the
    // elements, the definition and the images.
    shutdownOpenGL();
    stopTimer();
    lendDesktop (false);

    // Kind by kind, last built first, each kind's last element first.
    ElementKinds::forEachReversed ([this] (auto kind)
    {
        auto& list = elementsOf<typename decltype (kind)::type>();
        while (! list.empty())
            list.pop_back();
    });
    elements.clear();

    // Whatever gesture is still open (the elements close their own) ends now.
    for (size_t i = 0; i < gestureOwners.size(); ++i)
        if (gestureOwners[i] > 0)
        {
            gestureOwners[i] = 1;
            closeGesture ((int) i);
        }

    guiDef.reset();
    deleteImages();
}

//==============================================================================
AudioFXParameter* GUICommons::getParameter (int index) const
{
    return connection != nullptr ? connection->getParameterObject (index) : nullptr;
}

int GUICommons::getNumParameters() const
{
    return connection != nullptr ? connection->getNumParameterObjects() : 0;
}

GUIElement* GUICommons::getElement (int id) const
{
    // An id inside the table can still give null, as buildElements starts from a table of nulls.
    return juce::isPositiveAndBelow (id, elements.size()) ? elements[(size_t) id] : nullptr;
}

void GUICommons::openGesture (int index)
{
    auto* parameter = getParameter (index);

    if (parameter == nullptr)
        return;

    if ((int) gestureOwners.size() <= index)
        gestureOwners.resize ((size_t) index + 1, 0);

    // Only the step from 0 to 1 reaches the host. A wheel movement followed by a drag on the same
    // parameter counts 0, 1, 2 and begins once; the two closes count 2, 1, 0 and end once.
    if (gestureOwners[(size_t) index]++ == 0)
        parameter->beginChangeGesture();
}

void GUICommons::closeGesture (int index)
{
    auto* parameter = getParameter (index);

    // A close without a matching open is ignored, so the count cannot drop below 0.
    if (parameter == nullptr || ! juce::isPositiveAndBelow (index, gestureOwners.size()) || gestureOwners[(size_t) index] == 0)
        return;

    if (--gestureOwners[(size_t) index] == 0)
        parameter->endChangeGesture();
}

int GUICommons::getGestureOwners (int index) const
{
    return juce::isPositiveAndBelow (index, gestureOwners.size()) ? gestureOwners[(size_t) index] : 0;
}

//==============================================================================
bool GUICommons::definitionAccepted()
{
    definitionErrors.clear();

    if (guiDef == nullptr)
        definitionErrors.add ("the GUI has no definition");
    else
        definitionErrors = guiDef->check (connection != nullptr ? getNumParameters() : -1);

    if (! definitionErrors.isEmpty())
    {
        DBG ("GUI definition refused:\n" << definitionErrors.joinIntoString ("\n"));
    }

    jassert (definitionErrors.isEmpty()); // a definition that cannot be built
    return definitionErrors.isEmpty();
}

void GUICommons::createGUI()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (built)
        return;

    built = true;

    if (minimumSize.x <= 0 || minimumSize.y <= 0)
        minimumSize = { getWidth(), getHeight() };

    if (! definitionAccepted())
    {
        elements.clear();
        return;
    }

    for (int i = 0; i < guiDef->getNumImagePairs(); ++i)
        addImage (std::make_unique<OpenGLMultiImage> (&guiDef->atlasDefs[(size_t) (2 * i)],
                                                      &guiDef->atlasDefs[(size_t) (2 * i + 1)], this));

    lendDesktop (true);
    buildElements();
    initElementTree (-1);
    postInitElementTree (-1);
    showView ((Views) baseView);
}

void GUICommons::buildElements()
{
    elements.assign ((size_t) guiDef->elementCount, nullptr);

    // Kind by kind: this fixes the order of the sub-meshes in each multi-image, and so the
    // drawing order inside one atlas pair.
    ElementKinds::forEach ([this] (auto kind)
    {
        using Kind = typename decltype (kind)::type;

        for (auto& d : guiDef->definitionsOf<Kind>())
        {
            auto element = makeElement<Kind> (d);
            elements[(size_t) d.id] = element.get();
            elementsOf<Kind>().push_back (std::move (element));
        }
    });
}

template <typename Kind>
std::unique_ptr<Kind> GUICommons::makeElement (typename Kind::Definition& d)
{
    // A kind takes the images its constructor names: its own and its highlight's, its own, or none.
    if constexpr (std::is_constructible_v<Kind, decltype (&d), GUICommons*, OpenGLMultiImage*, OpenGLMultiImage*>)
        return std::make_unique<Kind> (&d, this, getImage (d.imageIndex), getImage (d.highlightImageIndex));
    else if constexpr (std::is_constructible_v<Kind, decltype (&d), GUICommons*, OpenGLMultiImage*>)
        return std::make_unique<Kind> (&d, this, getImage (d.imageIndex));
    else
        return std::make_unique<Kind> (&d, this);
}

void GUICommons::initElementTree (int parentId)
{
    for (size_t i = 0; i < elements.size(); ++i)
    {
        auto* e = elements[i];

        if (e == nullptr || e->def->parentId != parentId)
            continue;

        addChildComponent (e);

        if (parentId == -1)
        {
            e->setParent (this);
        }
        else
        {
            auto* p = elements[(size_t) parentId];

            if (p->acceptsChildren)
                p->addChild (e);

            e->setParent (p);
        }

        e->setElementBounds (e->elementBounds);
        initElementTree ((int) i);
    }
}

void GUICommons::postInitElementTree (int parentId)
{
    for (size_t i = 0; i < elements.size(); ++i)
    {
        auto* e = elements[i];

        if (e == nullptr || e->def->parentId != parentId)
            continue;

        e->updateCanvas (nullptr);

        const auto* p = parentId == -1 ? nullptr : elements[(size_t) parentId];
        const auto width = p != nullptr ? p->canvas.getWidth() : (double) getWidth();
        const auto height = p != nullptr ? p->canvas.getHeight() : (double) getHeight();
        e->rightMargin = width - e->elementBounds.getX() - e->elementBounds.getWidth();
        e->bottomMargin = height - e->elementBounds.getY() - e->elementBounds.getHeight();

        postInitElementTree ((int) i);
    }
}

void GUICommons::resized()
{
    if (! built || elements.empty())
        return;

    // The ratio is taken against minimumSize: 1200 wide against 800 gives 1.5. Only root elements
    // are called here; those that accept children pass the change down through setElementBounds.
    const auto sx = minimumSize.x > 0 ? (double) ((float) getWidth() / (float) minimumSize.x) : 1.0;
    const auto sy = minimumSize.y > 0 ? (double) ((float) getHeight() / (float) minimumSize.y) : 1.0;
    const juce::Rectangle<double> whole (0.0, 0.0, (double) getWidth(), (double) getHeight());

    for (auto* e : elements)
        if (e != nullptr && e->def->parentId == -1)
            e->parentBoundsChanged (sx, sy, whole);
}

void GUICommons::showView (Views view)
{
    currentView = view;

    // Every element's component is a child of this one, whatever its depth, so every one is
    // hidden here: an element of another view must not keep taking clicks.
    for (auto* e : elements)
    {
        if (e == nullptr)
            continue;

        e->setVisible (false);
        e->setVisibleGL (false);
    }

    // The base tree goes first so that the chosen view's elements, raised later, end up in front
    // of it.
    showElementTree ((Views) baseView, -1);

    if ((int32_t) view != baseView)
        showElementTree (view, -1);
}

// Shows one view's elements from parentId downwards. An element that does not list the view ends
// the walk there, so this call does not reach its descendants even if they list it.
void GUICommons::showElementTree (Views view, int parentId)
{
    for (size_t i = 0; i < elements.size(); ++i)
    {
        auto* e = elements[i];

        if (e == nullptr || e->def->parentId != parentId || ! listsView (*e->def, view))
            continue;

        e->setVisible (true);
        showElementTree (view, (int) i);
        e->setVisibleGL (true);
        // Raised after its children, the element's component lies above theirs, and later siblings
        // lie above earlier ones. The false leaves keyboard focus where it is.
        e->toFront (false);
    }
}

//==============================================================================
void GUICommons::timerCallback()
{
    updateGUI();
}

void GUICommons::updateGUI()
{
    if (! contextReady.load())
    {
        for (auto& e : elementsOf<Slider2D>())
            e->endRestingWheel();
        return;
    }

    ++tickCount;

    // A new context: the elements' GL state is set up before anything is updated.
    if (glStateWanted.exchange (false))
        for (auto* e : elements)
            if (e != nullptr)
                e->initGL();

    if (tickCount == 1)
        if (auto* peer = getPeer())
            peer->grabFocus();

    updateElements (TickPhase::BeforeProduct);
    updateGUIElements();

    if (tickCount == 2)
        for (auto& e : elementsOf<Textfield2D>())
            if (e->getName() == ElementNames::versionText)
                e->setTextValue (versionString);

    updateElements (TickPhase::AfterProduct);
    requestFrameIfChanged();
}

void GUICommons::updateElements (TickPhase phase)
{
    ElementKinds::forEach ([this, phase] (auto kind)
    {
        using Kind = typename decltype (kind)::type;

        if (Kind::tickPhase == phase)
            for (auto& e : elementsOf<Kind>())
                e->update();
    });
}

void GUICommons::initGUIElements()
{
    // Render thread. The elements are the message thread's, so their GL state is set up by
    // the next tick, which sees contextReady only after this.
    glStateWanted = true;
}

//==============================================================================
void GUICommons::receive (ParamStructType* record)
{
    if (record == nullptr)
        return;

    if (record->audioParameterIndex == -1)
    {
        receiveData (record);
        return;
    }

    dispatchParameterRecord (*record);
}

void GUICommons::dispatchParameterRecord (ParamStructType& record)
{
    auto* parameter = getParameter (record.audioParameterIndex);

    // A record naming no parameter of the table is refused.
    if (parameter == nullptr)
        return;

    // The parameter's own type decides, not what the record claims.
    if (parameter->type == Text)
    {
        parameter->setTextValue (record.text);

        if (record.recordUndo && connection != nullptr)
            connection->recordUndoableChange (record);

        return;
    }

    if (! std::isfinite (record.value))
        return;

    // Plain values are normalised before anything stores them, the undo history included.
    ParamStructType normalised (record);

    if (record.valueIsPlain)
    {
        normalised.value = toNormalised (parameter->type, parameter->minValue, parameter->maxValue, record.value);
        normalised.valueIsPlain = false;
    }

    normalised.parameterType = parameter->type;

    // The undo step sets the parameter and tells the host; without one it is done here.
    if (normalised.recordUndo && connection != nullptr && connection->recordUndoableChange (normalised))
        return;

    parameter->setValue (normalised.value);
    parameter->sendValueChangedMessageToListeners (normalised.value);
}

//==============================================================================
void GUICommons::setDesktop (std::unique_ptr<GUIDesktop> newDesktop)
{
    if (newDesktop == nullptr)
        return;

    const bool lent = desktopLent;
    lendDesktop (false);
    desktop = std::move (newDesktop);
    lendDesktop (lent);
}

void GUICommons::lendDesktop (bool lend)
{
    if (connection == nullptr || lend == desktopLent)
        return;

    if (lend)
        connection->attachDialogs (*desktop);
    else
        connection->detachDialogs (*desktop);

    desktopLent = lend;
}
