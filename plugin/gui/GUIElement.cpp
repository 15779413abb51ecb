/*
 * Lays out GUI elements and keeps the renderer's sub-meshes and the mouse component in step with
 * the result. Layout runs from parent to child: setElementBounds computes one element's scale
 * factors, areas and clipping, then calls parentBoundsChanged on its children, which pass new
 * edges back to setElementBounds. Positions and clip windows are found the other way, by walking
 * up the parent pointers, so a parent must have its final bounds before its children are laid out.
 * The definition record supplies sizes and modes; its checks return a message, empty when the
 * record is accepted.
 */
#include "gui/GUIElement.h"

#include "gui/OpenGLManager.h"

#include <cmath>

namespace
{
// Holds two coordinates, not a position and a size: left and right for x, top and bottom for y.
struct Span
{
    double nearEdge, farEdge;
};

// One axis of the layout rules: the new near and far edge for a change of the parent's size.
Span layoutAxis (PositionMode pos, SizeMode size, Span current, double extent, double defined, double margin, double scale)
{
    // The size mode plays no part here. With extent 500, margin 20 and defined size 100 the edges
    // become 380 and 480.
    if (pos == PositionMode::AnchoredToFarEdge)
        return { (extent - margin) - defined, extent - margin };

    if (pos == PositionMode::Scaled)
    {
        // For edges 10 and 60, defined size 50 and scale 2, the near edge becomes 20. The far edge
        // is then 70 when Fixed, 120 when Scaled, and 480 when stretched in an extent of 500 with
        // margin 20.
        const auto n = scale * current.nearEdge;

        switch (size)
        {
            case SizeMode::Fixed: return { n, n + defined };
            case SizeMode::Scaled: return { n, scale * current.farEdge };
            case SizeMode::StretchedToFarEdge: return { n, extent - margin };
            default: return current;
        }
    }

    if (pos == PositionMode::Fixed)
    {
        switch (size)
        {
            case SizeMode::Fixed: return current;
            // Scales the far edge's coordinate, not the size: edges 10 and 60 at scale 2 become 10
            // and 120, so the size grows from 50 to 110.
            case SizeMode::Scaled: return { current.nearEdge, scale * current.farEdge };
            case SizeMode::StretchedToFarEdge: return { current.nearEdge, extent - margin };
            default: return current;
        }
    }

    // A mode value outside the enum leaves the edges as they are.
    return current;
}
} // namespace

juce::String CommonDef::describe() const
{
    return "element '" + name + "' (id " + juce::String (id) + "): ";
}

juce::String CommonDef::check (int elementCount, int imagePairCount) const
{
    const auto who = describe();

    // Written as a negated "above 0" so that NaN is refused too; "<= 0" would let it through.
    if (! (bounds.getWidth() > 0.0) || ! (bounds.getHeight() > 0.0))
        return who + "defined width and height must be above 0 (the layout divides by them), got "
               + juce::String (bounds.getWidth()) + " x " + juce::String (bounds.getHeight());

    if (elementCount >= 0)
    {
        if (id < 0 || id >= elementCount)
            return who + "id is outside the element table of " + juce::String (elementCount) + " entries";

        if (parentId != -1 && (parentId < 0 || parentId >= elementCount))
            return who + "parentId " + juce::String (parentId) + " is neither -1 nor an element id";

        // The walks up the tree, such as getGlobalPosition, would never end on such an element.
        if (parentId == id)
            return who + "an element cannot be its own parent";
    }

    if (imageIndex < -1 || (imagePairCount >= 0 && imageIndex >= imagePairCount))
        return who + "imageIndex " + juce::String (imageIndex) + " names no atlas pair";

    if (imageIndex >= 0 && (areas.empty() || textureRects.empty()))
        return who + "an element with an image needs at least one area and one texture rectangle";

    // The modes are plain int32_t values underneath, so a record can carry a number that names no
    // enumerator.
    for (auto mode : filmStripModes)
        if (mode < FilmStripMode::None || mode > FilmStripMode::Rows)
            return who + "film-strip mode " + juce::String ((int) mode) + " is not one of 0 to 4";

    return {};
}

juce::String CommonDef::checkDrawn (const DefinitionLimits& limits, const char* kind) const
{
    const auto common = check (limits.elementCount, limits.imagePairCount);

    // One return serves both cases: common holds the fault, or is empty because the record passed
    // and names an atlas pair.
    if (common.isNotEmpty() || imageIndex >= 0)
        return common;

    return describe() + "imageIndex is " + juce::String (imageIndex) + "; " + kind + " needs an atlas pair";
}

juce::String CommonDef::checkIndex (const char* field, int value, int count, const char* what) const
{
    // -1 passes as "none". A negative count drops only the upper limit; values below -1 are still
    // refused.
    if (value < -1 || (count >= 0 && value >= count))
        return describe() + field + " " + juce::String (value) + " names no " + what;

    return {};
}

juce::String CommonDef::checkFirstFilmStrip (int frameCount, int framesPerColumn) const
{
    const auto mode = filmStripModes.empty() ? FilmStripMode::None : filmStripModes[0];
    const auto strip = OpenGLTextureAtlas::checkFilmStrip (mode, frameCount, framesPerColumn);

    return strip.isEmpty() ? juce::String() : describe() + "film strip: " + strip;
}

//==============================================================================
GUIElement::GUIElement (CommonDef* d, GUICommons* c, OpenGLMultiImage* i)
    : commons (c), image (i), def (d)
{
    if (def != nullptr)
    {
        // The layout works from the current edges, so they have to start at the defined ones.
        elementBounds = def->bounds;
        areas = def->areas;
        canvas = { 0.0, 0.0, def->bounds.getWidth(), def->bounds.getHeight() };
        setName (def->name);
        // Called without limits, this checks the record by itself; ids and image indices are not
        // compared with any table size.
        definitionError = def->check();
    }
    else
    {
        definitionError = "element has no definition record";
    }

    if (definitionError.isNotEmpty())
    {
        DBG ("GUIElement: " << definitionError);
        jassertfalse; // the record is refused; its layout falls back to unscaled numbers
    }

    setMouseClickGrabsKeyboardFocus (false);
    setPaintingIsUnclipped (true);
}

void GUIElement::refuse (const juce::String& reason)
{
    // The first reason stays, so later refusals cannot hide the original fault.
    if (reason.isEmpty() || definitionError.isNotEmpty())
        return;

    definitionError = reason;
    DBG ("GUIElement: " << reason);
    jassertfalse; // the record is refused; the element falls back to numbers it can work with
}

bool GUIElement::isAcceptedPress (const juce::MouseEvent& event)
{
    const auto& m = event.mods;
    // Shift does not block the press.
    return m.isLeftButtonDown() && ! m.isCtrlDown() && ! m.isAltDown();
}

juce::PixelARGB GUIElement::highlightTint (juce::Colour colour)
{
    // Alpha 255 gives 127.5 and so 128; alpha 1 gives 0.5 and so 0.
    const auto halfAlpha = (int) std::nearbyint ((float) colour.getAlpha() * 0.5f); // ties to even
    const juce::PixelARGB h ((juce::uint8) juce::jmin (255, halfAlpha), colour.getRed(), colour.getGreen(), colour.getBlue());

    // Tested after the halving, so black with alpha 1 lands here as well. Other colours keep their
    // channels even at alpha 0.
    if (h.getAlpha() == 0 && h.getRed() == 0 && h.getGreen() == 0 && h.getBlue() == 0)
        return juce::PixelARGB (0, 255, 255, 255); // white at alpha 0 tints nothing

    return h;
}

juce::PixelARGB GUIElement::toPixel (juce::Colour colour)
{
    // Built channel by channel because juce::Colour::getPixelARGB would return premultiplied
    // values.
    return juce::PixelARGB (colour.getAlpha(), colour.getRed(), colour.getGreen(), colour.getBlue());
}

void GUIElement::setSubMeshesVisible (bool shown)
{
    if (image != nullptr)
        for (auto s : subMeshIndices)
            image->setVisible (s, shown);

    // The highlight has its own image and index, so the loop over subMeshIndices does not reach
    // it.
    if (highlightImage != nullptr && highlightSubMesh >= 0)
        highlightImage->setVisible (highlightSubMesh, shown);
}

int GUIElement::frameOfState (int i, int stateCount, int frameCount)
{
    // stateCount must not be 0. State 1 of 3 with 10 frames gives 3.33, so frame 3; state 3 of 3
    // would give 10 and is held to 9. An empty strip gives frame 0.
    const auto f = (int) ((float) frameCount * ((float) i / (float) stateCount));
    return juce::jlimit (0, juce::jmax (0, frameCount - 1), f);
}

FilmStripMode GUIElement::filmStripModeOf (size_t i) const
{
    if (def == nullptr || i >= def->filmStripModes.size())
        return FilmStripMode::None;

    // Checked again here because an element whose record was refused still exists and can ask for
    // its mode.
    const auto m = def->filmStripModes[i];
    return m >= FilmStripMode::None && m <= FilmStripMode::Rows ? m : FilmStripMode::None;
}

void GUIElement::unfocusOnLeftPress (const juce::MouseEvent& event)
{
    // Modifiers are ignored, so a left press with Ctrl or Alt also ends the entry, although
    // isAcceptedPress turns it down.
    if (event.mods.isLeftButtonDown())
        juce::Component::unfocusAllComponents();
}

GUIElement::~GUIElement() = default;

// Links downwards only. The child also needs setParent, since positions and clip windows are found
// through its parent pointer.
void GUIElement::addChild (GUIElement* child)
{
    children.push_back (child);
}

// Climbs to the root element and returns its parent. Before the root has one, the manager of this
// element's image stands in; with neither the result is null, which the callers here treat as an
// empty window.
juce::Component* GUIElement::getCanvasComponent()
{
    auto* e = this;

    while (auto* p = e->parentElement())
        e = p;

    if (e->parent != nullptr)
        return e->parent;

    return image != nullptr ? image->getManager() : nullptr;
}

juce::Point<double> GUIElement::getGlobalPosition()
{
    auto* p = parentElement();

    if (p == nullptr)
        return elementBounds.getPosition();

    // The parent's canvas may start away from its corner. A child at (10, 5) in a parent at global
    // (100, 50) with canvas origin (0, 20) ends up at (110, 75).
    return elementBounds.getPosition() + p->getGlobalPosition() + p->canvas.getPosition();
}

juce::Rectangle<double> GUIElement::getSpecificClipWindow()
{
    return { 0.0, 0.0, elementBounds.getWidth(), elementBounds.getHeight() };
}

// Gives the window for this element's children, in global coordinates. The element itself is cut
// by its parent's window, which is why setElementBounds asks the parent.
juce::Rectangle<double> GUIElement::getClipWindow()
{
    juce::Rectangle<double> r;

    if (auto* p = parentElement())
        r = p->getClipWindow();
    else if (auto* c = getCanvasComponent())
        r = { 0.0, 0.0, (double) c->getWidth(), (double) c->getHeight() };

    if (def != nullptr && def->clipsChildren)
    {
        // Intersects by edges. A window from 0 to 100 and one from 150 to 200 give left 150 and
        // right 100, a width of -50, and further nested windows cannot make it positive again.
        const auto s = getSpecificClipWindow() + getGlobalPosition();
        const auto left = juce::jmax (r.getX(), s.getX());
        const auto top = juce::jmax (r.getY(), s.getY());
        const auto right = juce::jmin (r.getRight(), s.getRight());
        const auto bottom = juce::jmin (r.getBottom(), s.getBottom());

        // Not clamped: windows that miss each other give a negative size, which hides everything.
        r = juce::Rectangle<double> (left, top, right - left, bottom - top);
    }

    return r;
}

void GUIElement::setElementBounds (juce::Rectangle<double> const& newBounds)
{
    // Stored first, because getGlobalPosition and the subclass's boundsChanged can read it below.
    elementBounds = newBounds;

    const auto definedW = def != nullptr ? def->bounds.getWidth() : 0.0;
    const auto definedH = def != nullptr ? def->bounds.getHeight() : 0.0;
    // A refused record of no size is laid out unscaled rather than divided by zero.
    double scaleX = definedW > 0.0 ? elementBounds.getWidth() / definedW : 1.0;
    double scaleY = definedH > 0.0 ? elementBounds.getHeight() / definedH : 1.0;

    const auto g = getGlobalPosition();
    std::vector<juce::Rectangle<double>> globalAreas;
    globalAreas.reserve (areas.size());

    // Areas scale about the element's corner and are then moved: x 5 at scale 2 in an element at
    // global 100 becomes 110.
    for (const auto& a : areas)
        globalAreas.push_back ({ a.getX() * scaleX + g.x, a.getY() * scaleY + g.y,
                                 a.getWidth() * scaleX, a.getHeight() * scaleY });

    // The scales go by non-const reference, so an override may change them, and the children below
    // receive the changed values. This has to run before the children are laid out.
    boundsChanged (scaleX, scaleY, globalAreas);

    juce::Rectangle<double> k;

    if (auto* p = parentElement())
        k = p->getClipWindow();
    else if (auto* c = getCanvasComponent())
        k = { 0.0, 0.0, (double) c->getWidth(), (double) c->getHeight() };

    if (image != nullptr)
        for (auto index : subMeshIndices)
            image->setClipWindow (index, k);

    if (highlightImage != nullptr && highlightSubMesh >= 0)
        highlightImage->setClipWindow (highlightSubMesh, k);

    // These bounds are global, not relative to the parent element. Each edge is truncated before
    // the subtraction, so 10.6 to 20.4 becomes 10 to 20.
    const auto left = (int) juce::jmax (k.getX(), g.x);
    const auto top = (int) juce::jmax (k.getY(), g.y);
    const auto right = (int) juce::jmin (k.getX() + k.getWidth(), g.x + elementBounds.getWidth());
    const auto bottom = (int) juce::jmin (k.getY() + k.getHeight(), g.y + elementBounds.getHeight());
    // A fully clipped element gets size 0, and hitTest then accepts no point in it.
    setBounds (left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - top));

    if (acceptsChildren)
        for (auto* child : children)
            child->parentBoundsChanged (scaleX, scaleY, canvas);
}

void GUIElement::parentBoundsChanged (double scaleX, double scaleY, juce::Rectangle<double> const& parentCanvas)
{
    // Without a record the current size counts as the defined one, and the Fixed modes below leave
    // the edges unchanged.
    const auto definedW = def != nullptr ? def->bounds.getWidth() : elementBounds.getWidth();
    const auto definedH = def != nullptr ? def->bounds.getHeight() : elementBounds.getHeight();

    const auto x = layoutAxis (def != nullptr ? def->xPositionMode : PositionMode::Fixed, def != nullptr ? def->widthMode : SizeMode::Fixed,
                               { elementBounds.getX(), elementBounds.getRight() }, parentCanvas.getWidth(), definedW,
                               rightMargin, scaleX);
    const auto y = layoutAxis (def != nullptr ? def->yPositionMode : PositionMode::Fixed, def != nullptr ? def->heightMode : SizeMode::Fixed,
                               { elementBounds.getY(), elementBounds.getBottom() }, parentCanvas.getHeight(), definedH,
                               bottomMargin, scaleY);

    // Continues the pass down the tree, since setElementBounds goes on to this element's own
    // children.
    setElementBounds ({ x.nearEdge, y.nearEdge, x.farEdge - x.nearEdge, y.farEdge - y.nearEdge });
}

bool GUIElement::hitTest (int x, int y)
{
    if (! isEnabled())
        return false;

    // A point that a child accepts is declined here, so the parent does not claim it as well. The
    // point is first converted to the child's coordinates.
    for (auto* child : children)
    {
        const auto p = child->getLocalPoint (this, juce::Point<int> (x, y));

        if (child->hitTest (p.x, p.y))
            return false;
    }

    return x >= 0 && x < getWidth() && y >= 0 && y < getHeight();
}

// Applies to this element alone; children keep their own opacity.
void GUIElement::setAlphaGL (float a)
{
    alphaGL = a;

    if (image != nullptr)
        for (auto index : subMeshIndices)
            image->setAlpha (index, a);

    if (highlightImage != nullptr && highlightSubMesh >= 0)
        highlightImage->setAlpha (highlightSubMesh, a);
}

// Sets the whole subtree to one state. Enabling does not bring back an earlier mix: a child that
// was disabled separately is switched on with its parent.
void GUIElement::setElementEnabled (bool e)
{
    setEnabled (e);
    setVisibleGL (e);

    for (auto* child : children)
        child->setElementEnabled (e);
}
