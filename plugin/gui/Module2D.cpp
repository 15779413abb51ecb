#include "gui/Module2D.h"

juce::String Module2DDef::check (const DefinitionLimits& limits) const
{
    if (auto fault = checkDrawn (limits, "a module"); fault.isNotEmpty())
        return fault;

    const auto who = describe();

    if (arrangement < ModuleArrangement::ColumnsFirstLeft || arrangement > ModuleArrangement::RowsFirstBottom)
        return who + "arrangement is " + juce::String ((int) arrangement) + "; it must be 0 to 3";

    for (const auto* side : { &firstSideParts, &secondSideParts })
        for (auto p : *side)
            if (p < 0 || p >= (int) areas.size() || p >= (int) textureRects.size())
                return who + "part " + juce::String (p) + " names no entry of areas and textureRects";

    return {};
}

// Gives the start of each part along a side. A single part is centred: size 20 on a side of 100
// starts at 40. Several parts run from end to end with equal gaps: three of size 20 on 100 leave
// gaps of 20 and start at 0, 40 and 80. Any remainder of the integer division stays free at the
// end. No sizes give no starts.
std::vector<int> Module2D::spreadParts (const std::vector<int>& sizes, int sideLength)
{
    std::vector<int> starts;
    const auto n = (int) sizes.size();

    if (n == 1)
    {
        starts.push_back ((sideLength - sizes[0]) / 2);
        return starts;
    }

    int total = 0;
    for (auto s : sizes)
        total += s;

    // Parts longer together than the side simply touch: no negative gap.
    const auto gap = n > 1 ? juce::jmax (0, (sideLength - total) / (n - 1)) : 0;
    int offset = 0;

    for (auto s : sizes)
    {
        starts.push_back (offset);
        offset += s + gap;
    }

    return starts;
}

Module2D::Module2D (Module2DDef* d, GUICommons* c, OpenGLMultiImage* i)
    : GUIElement (d, c, i), def (d)
{
    if (def == nullptr || def->areas.empty())
        return;

    refuse (def->check ({}));
    const auto base = def->areas[0];
    areas = { base };

    const auto addPicture = [this] (int index)
    {
        if (image == nullptr || ! juce::isPositiveAndBelow (index, def->textureRects.size()))
            return;

        const auto sub = image->addSubMesh (def->textureRects[(size_t) index], filmStripModeOf (0), 1, 1, true, defaultClipWindow());
        image->addState (unitRect(), 0.0f, 0, sub);
        image->setState (0, sub);
        subMeshIndices.push_back (sub);
    };

    addPicture (0);

    const auto a = def->arrangement;
    const bool columns = a == ModuleArrangement::ColumnsFirstLeft || a == ModuleArrangement::ColumnsFirstRight;
    const bool firstAtNearEdge = a == ModuleArrangement::ColumnsFirstLeft || a == ModuleArrangement::RowsFirstTop;
    const auto sideLength = columns ? base.getHeight() : base.getWidth();
    const auto alongStart = columns ? base.getY() : base.getX();
    const auto farEdge = columns ? base.getRight() : base.getBottom();

    for (const auto* side : { &def->firstSideParts, &def->secondSideParts })
    {
        std::vector<int> parts, sizes;

        for (auto p : *side)
        {
            if (! juce::isPositiveAndBelow (p, def->areas.size()) || ! juce::isPositiveAndBelow (p, def->textureRects.size()))
                continue; // refused above; its part is left out

            parts.push_back (p);
            sizes.push_back (columns ? def->areas[(size_t) p].getHeight() : def->areas[(size_t) p].getWidth());
        }

        const auto starts = spreadParts (sizes, sideLength);
        const bool nearEdge = (side == &def->firstSideParts) == firstAtNearEdge;
        const auto across = nearEdge ? 0 : farEdge;

        for (size_t k = 0; k < parts.size(); ++k)
        {
            const auto& size = def->areas[(size_t) parts[k]];
            const auto along = alongStart + starts[k];
            areas.push_back (columns ? juce::Rectangle<int> (across, along, size.getWidth(), size.getHeight())
                                     : juce::Rectangle<int> (along, across, size.getWidth(), size.getHeight()));
            addPicture (parts[k]);
        }
    }
}

void Module2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    canvas.setSize (elementBounds.getWidth(), elementBounds.getHeight());

    if (image == nullptr)
        return;

    for (size_t k = 0; k < subMeshIndices.size() && k < globalAreas.size(); ++k)
    {
        image->updateState (globalAreas[k], 0.0f, 0, subMeshIndices[k], 0, true);
        image->setState (0, subMeshIndices[k]);
    }
}

void Module2D::setVisibleGL (bool v)
{
    visibleGL = v;
    setSubMeshesVisible (v); // the parts belong to the module: hidden with it
}

// Gives the pointer in the coordinates of the component that holds the module. That one stays put
// during a drag, whereas a position relative to the module would shift as the module moves.
static juce::Point<int> pointerInGUI (const GUIElement& e, const juce::MouseEvent& event)
{
    const auto screen = event.getScreenPosition();

    if (auto* gui = e.getParentComponent())
        return gui->getLocalPoint (nullptr, screen);

    return screen;
}

void Module2D::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    juce::Component::unfocusAllComponents();
    lastMousePosition = pointerInGUI (*this, event);
    dragging = true;
}

void Module2D::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || ! dragging)
        return;

    const auto p = pointerInGUI (*this, event);
    const auto delta = (p - lastMousePosition).toDouble();
    lastMousePosition = p;
    setElementBounds (elementBounds + delta);

    if (auto* owner = dynamic_cast<GUIElement*> (parent))
        owner->updateCanvas (this);
}

void Module2D::mouseUp (const juce::MouseEvent& event)
{
    // JUCE still lists the released button in a mouse-up event, so this holds when the left button
    // ends the drag.
    if (event.mods.isLeftButtonDown())
        dragging = false;
}
