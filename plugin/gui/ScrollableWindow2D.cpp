/*
 * Shows a scrollable area that holds child elements and takes its size from their bounds. The
 * mouse handlers shift only the canvas position; on the tick, update() goes through updateCanvas,
 * which compares that position with laidOutCanvas and lays the children out again when it differs.
 * The canvas must stay at least as large as windowRect, a rule that updateCanvas keeps and
 * clampCanvas relies on. boundsChanged therefore rescales the window and zones before it calls
 * updateCanvas.
 */
#include "gui/ScrollableWindow2D.h"

#include <algorithm>

namespace
{
// The casts cut toward zero instead of rounding, so 15 pixels at a scale of 1.5 become 22.
juce::Rectangle<int> scaled (const juce::Rectangle<int>& r, double sx, double sy)
{
    return { (int) (r.getX() * sx), (int) (r.getY() * sy), (int) (r.getWidth() * sx), (int) (r.getHeight() * sy) };
}

// Zones are open intervals: a point on an edge is outside.
bool inZone (const juce::Rectangle<int>& zone, juce::Point<double> p)
{
    return p.x > zone.getX() && p.x < zone.getRight() && p.y > zone.getY() && p.y < zone.getBottom();
}
} // namespace

juce::String ScrollableWindow2DDef::check (const DefinitionLimits& limits) const
{
    const auto common = CommonDef::check (limits.elementCount, limits.imagePairCount);

    if (common.isNotEmpty())
        return common;

    const auto who = describe();

    if (areas.size() != textureRects.size())
        return who + "areas and textureRects need the same number of entries, one per picture";

    if (! textureRects.empty() && imageIndex < 0)
        return who + "a window with pictures needs an atlas pair (imageIndex)";

    // Zero stays legal: a zone without width or height holds no point under inZone, which turns
    // its scrolling off.
    if (canvasRect.getWidth() < 0 || canvasRect.getHeight() < 0 || verticalScrollZone.getWidth() < 0
        || verticalScrollZone.getHeight() < 0 || horizontalScrollZone.getWidth() < 0 || horizontalScrollZone.getHeight() < 0)
        return who + "canvasRect and the scroll zones must not have a negative size";

    return {};
}

ScrollableWindow2D::ScrollableWindow2D (ScrollableWindow2DDef* d, GUICommons* c, OpenGLMultiImage* i)
    : GUIElement (d, c, i), def (d)
{
    if (def == nullptr)
        return;

    refuse (def->check ({}));
    windowRect = def->canvasRect;
    verticalZone = def->verticalScrollZone;
    horizontalZone = def->horizontalScrollZone;
    laidOutCanvas = canvas;

    if (image == nullptr)
        return;

    // The unit rectangle is a placeholder until boundsChanged sets the real place, where index k
    // again means the same picture.
    for (const auto& rect : def->textureRects)
    {
        const auto sub = image->addSubMesh (rect, FilmStripMode::None, 1, 1, true, defaultClipWindow());
        image->addState (unitRect(), 0.0f, 0, sub);
        image->setState (0, sub);
        subMeshIndices.push_back (sub);
    }
}

juce::Rectangle<double> ScrollableWindow2D::getSpecificClipWindow()
{
    return windowRect.toDouble();
}

void ScrollableWindow2D::boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    if (image != nullptr)
    {
        for (size_t k = 0; k < subMeshIndices.size() && k < globalAreas.size(); ++k)
        {
            image->updateState (globalAreas[k], 0.0f, 0, subMeshIndices[k], 0, true);
            image->setState (0, subMeshIndices[k]);
        }
    }

    if (def != nullptr)
    {
        // Scaled from the definition each time, not from the previous result, so cut fractions do
        // not add up over repeated resizes.
        windowRect = scaled (def->canvasRect, scaleX, scaleY);
        verticalZone = scaled (def->verticalScrollZone, scaleX, scaleY);
        horizontalZone = scaled (def->horizontalScrollZone, scaleX, scaleY);
    }

    updateCanvas (nullptr);
}

// Keeps the window covered: with a window 200 wide at x 0 and a canvas 500 wide, x stays within
// -300 to 0. A canvas narrower than the window would put the lower limit above the upper one.
void ScrollableWindow2D::clampCanvas()
{
    const auto w = (double) windowRect.getWidth(), h = (double) windowRect.getHeight();
    canvas.setX (juce::jlimit (windowRect.getX() + w - canvas.getWidth(), (double) windowRect.getX(), canvas.getX()));
    canvas.setY (juce::jlimit (windowRect.getY() + h - canvas.getHeight(), (double) windowRect.getY(), canvas.getY()));
}

void ScrollableWindow2D::relayoutChildren()
{
    for (auto* child : children)
        child->setElementBounds (child->elementBounds);

    laidOutCanvas = canvas;
    ++relayouts;
}

void ScrollableWindow2D::updateCanvas (GUIElement* changedChild)
{
    // Reversed extremes let the first child set all four edges. With no children, right - left
    // stays negative, so the canvas falls back to the window's size and none of the shifts below
    // apply.
    float left = 1000000.0f, top = 1000000.0f, right = -1000000.0f, bottom = -1000000.0f;

    for (auto* child : children)
    {
        const auto& b = child->elementBounds;
        left = juce::jmin (left, (float) b.getX());
        top = juce::jmin (top, (float) b.getY());
        right = juce::jmax (right, (float) b.getRight());
        bottom = juce::jmax (bottom, (float) b.getBottom());
    }

    const auto w = (float) windowRect.getWidth(), h = (float) windowRect.getHeight();
    canvas.setWidth (juce::jmax (w, right - left));
    canvas.setHeight (juce::jmax (h, bottom - top));

    // The second step cannot push the left edge back inside the window, as the canvas is at least
    // as wide as it.
    canvas.setX (juce::jmin (canvas.getX(), (double) windowRect.getX()));
    if (canvas.getX() + canvas.getWidth() < windowRect.getX() + w)
        canvas.setX (windowRect.getX() + w - canvas.getWidth());
    canvas.setY (juce::jmin (canvas.getY(), (double) windowRect.getY()));
    if (canvas.getY() + canvas.getHeight() < windowRect.getY() + h)
        canvas.setY (windowRect.getY() + h - canvas.getHeight());

    // Content that starts left of or above the canvas moves in; content wider than the window
    // that starts right of its edge moves back toward it.
    double dx = 0.0, dy = 0.0;

    if (left < 0.0f)
        dx += -left;
    if (top < 0.0f)
        dy += -top;

    // With a window 200 wide and children reaching from 50 to 230, the shift is min (50, 30) = 30,
    // so they end up at 20 to 200.
    if (left > 0.0f && w < right)
    {
        dx -= juce::jmin (left, right - w);
        if (top > 0.0f && h < bottom)
            dy -= juce::jmin (top, bottom - h);
    }
    else if (top > 0.0f && h < bottom)
    {
        dy -= juce::jmin (top, bottom - h);
    }

    if (dx != 0.0 || dy != 0.0)
        for (auto* child : children)
            child->elementBounds.translate (dx, dy);

    if (changedChild != nullptr && std::find (children.begin(), children.end(), changedChild) != children.end())
    {
        const auto& b = changedChild->elementBounds;
        // Compares with the window's right edge in content coordinates: at canvas x -50, a window
        // 200 wide at x 0 shows up to 250, so a child ending at 300 scrolls the canvas 50 further
        // left.
        const auto overRight = b.getRight() - (windowRect.getX() + w - canvas.getX());
        const auto overBottom = b.getBottom() - (windowRect.getY() + h - canvas.getY());

        if (overRight > 0.0)
            canvas.setX (canvas.getX() - overRight);
        if (overBottom > 0.0)
            canvas.setY (canvas.getY() - overBottom);

        setElementBounds (elementBounds);
        // Marks this position as laid out, so the next tick does not take the scroll for a new
        // movement.
        laidOutCanvas = canvas;
        return;
    }

    // Children are laid out again only when something moved: they did, or the content scrolled.
    if (dx != 0.0 || dy != 0.0 || canvas.getPosition() != laidOutCanvas.getPosition())
        relayoutChildren();
}

void ScrollableWindow2D::update()
{
    updateCanvas (nullptr);
}

void ScrollableWindow2D::setVisibleGL (bool v)
{
    visibleGL = v;
    setSubMeshesVisible (v);
}

void ScrollableWindow2D::mouseDown (const juce::MouseEvent& event)
{
    unfocusOnLeftPress (event);
}

void ScrollableWindow2D::mouseUp (const juce::MouseEvent& event)
{
    // JUCE still reports the released button in the modifiers here. Without the reset, the next
    // drag would subtract this one's distance from its first step.
    if (event.mods.isLeftButtonDown())
        lastDragOffset[0] = lastDragOffset[1] = 0;
}

void ScrollableWindow2D::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // Zones are element-local; the component may be cut by the clip window.
    const auto offset = getPosition().toDouble() - getGlobalPosition();
    // The press point, not the current one, picks the zone, so a drag keeps scrolling after the
    // pointer leaves it.
    const auto start = event.getMouseDownPosition().toDouble() + offset;
    const auto fine = event.mods.isShiftDown() ? 0.1 : 1.0;

    // The content moves by the drag times how much further it reaches than the window,
    // over the zone's length.
    const auto scroll = [&] (const juce::Rectangle<int>& zone, double contentLength, int windowLength, int zoneLength,
                             int distance, int32_t& last, double& position)
    {
        // Also keeps a zero zone length away from the division below, since no point lies inside
        // an empty zone.
        if (! inZone (zone, start))
            return;

        // Content of 500 in a window of 200 with a zone 100 long gives 300 / 100 = 3, so a 10
        // pixel drag moves the content by 30, or by 3 with Shift held.
        const auto room = (double) (int) (contentLength - windowLength);
        const auto factor = juce::jlimit (0.1, 10.0, room / zoneLength) * fine;
        position += (distance - last) * factor;
        last = distance;
    };

    auto x = canvas.getX(), y = canvas.getY();
    scroll (verticalZone, canvas.getHeight(), windowRect.getHeight(), verticalZone.getHeight(),
            event.getDistanceFromDragStartY(), lastDragOffset[1], y);
    scroll (horizontalZone, canvas.getWidth(), windowRect.getWidth(), horizontalZone.getWidth(),
            event.getDistanceFromDragStartX(), lastDragOffset[0], x);
    canvas.setPosition (x, y);

    clampCanvas();
}

void ScrollableWindow2D::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto offset = getPosition().toDouble() - getGlobalPosition();
    const auto at = event.position.toDouble() + offset;
    // The two axes use the step with opposite signs: without reversal, a deltaY of 0.1 gives -10,
    // which moves the content 10 down or 10 left.
    auto step = (double) (wheel.deltaY - wheel.deltaX) * (wheel.isReversed ? wheelPixels : -wheelPixels);

    if (event.mods.isShiftDown())
        step *= 0.1;

    if (inZone (verticalZone, at))
        canvas.setY (canvas.getY() - step);
    if (inZone (horizontalZone, at))
        canvas.setX (canvas.getX() + step);

    clampCanvas();
}
