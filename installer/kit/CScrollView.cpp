#include "CScrollView.h"

#include <algorithm>

CScrollView::CScrollView(const CRect& viewSize, const CRect& area, int32_t scrollStyle, double scrollbarWidth,
                         CBitmap* bitmap)
    : CViewContainer(viewSize), containerSize(area), style(scrollStyle), barWidth(scrollbarWidth)
{
    if (bitmap != nullptr)
        setBackground(bitmap);
}

void CScrollView::setContainerSize(const CRect& rect)
{
    containerSize = rect;
    // Setting the old offset again clamps it to the new limits, so content that shrank can't stay
    // scrolled past its end. The redraw below is needed even when the offset holds, as the bars
    // may change.
    setScrollOffset(scrollOffset);
    invalid();
}

bool CScrollView::hasVerticalBar() const
{
    if ((style & kVerticalScrollbar) == 0)
        return false;
    // A horizontal bar takes height away and can so bring up the vertical one: a 100 × 100 view
    // with bars 10 wide and content of 120 × 95 needs both, since 95 > 90. The width is compared
    // directly because calling hasHorizontalBar, if that in turn asked here, would recurse without
    // end.
    const double reserved = (style & kHorizontalScrollbar) != 0 && containerSize.getWidth() > size.getWidth() ? barWidth : 0;
    return containerSize.getHeight() > size.getHeight() - reserved;
}

bool CScrollView::hasHorizontalBar() const
{
    if ((style & kHorizontalScrollbar) == 0)
        return false;
    const double reserved = (style & kVerticalScrollbar) != 0 && containerSize.getHeight() > size.getHeight() ? barWidth : 0;
    return containerSize.getWidth() > size.getWidth() - reserved;
}

CRect CScrollView::getChildArea() const
{
    CRect area = size;
    if (hasVerticalBar())
        area.right -= barWidth;
    if (hasHorizontalBar())
        area.bottom -= barWidth;
    return area;
}

// With scrollOffset.y at 30, a child at y 30 appears at the view's top edge.
CPoint CScrollView::getChildOrigin() const { return {size.left - scrollOffset.x, size.top - scrollOffset.y}; }

// Zero when the content fits, which keeps the clamp range in setScrollOffset from being reversed.
double CScrollView::maxScrollX() const { return std::max(0.0, containerSize.getWidth() - getChildArea().getWidth()); }
double CScrollView::maxScrollY() const { return std::max(0.0, containerSize.getHeight() - getChildArea().getHeight()); }

void CScrollView::setScrollOffset(CPoint offset)
{
    offset.x = std::clamp(offset.x, 0.0, maxScrollX());
    offset.y = std::clamp(offset.y, 0.0, maxScrollY());
    if (offset != scrollOffset)
    {
        scrollOffset = offset;
        invalid();
    }
}

CRect CScrollView::verticalBarRect() const
{
    if (!hasVerticalBar())
        return {};
    const CRect area = getChildArea();
    // Ends at area.bottom, not size.bottom, which leaves the corner free when both bars show.
    return {area.right, size.top, size.right, area.bottom};
}

CRect CScrollView::horizontalBarRect() const
{
    if (!hasHorizontalBar())
        return {};
    const CRect area = getChildArea();
    return {size.left, area.bottom, area.right, size.bottom};
}

CRect CScrollView::verticalThumbRect() const
{
    const CRect bar = verticalBarRect();
    if (bar.isEmpty())
        return {};
    const double length = bar.getHeight();
    // The thumb takes the share of the bar that the visible part has of the content, but no less
    // than barWidth: a bar and view of 200 with content of 800 give 50.
    const double thumb = std::max(barWidth, length * getChildArea().getHeight() / containerSize.getHeight());
    const double range = maxScrollY();
    // The thumb travels length - thumb while the offset runs from 0 to range: with 200, 50 and
    // 600, an offset of 300 puts it 75 down.
    const double top = bar.top + (range > 0 ? (length - thumb) * scrollOffset.y / range : 0);
    return {bar.left + 3, top + 2, bar.right - 3, top + thumb - 2};
}

CRect CScrollView::horizontalThumbRect() const
{
    const CRect bar = horizontalBarRect();
    if (bar.isEmpty())
        return {};
    const double length = bar.getWidth();
    const double thumb = std::max(barWidth, length * getChildArea().getWidth() / containerSize.getWidth());
    const double range = maxScrollX();
    const double left = bar.left + (range > 0 ? (length - thumb) * scrollOffset.x / range : 0);
    return {left + 2, bar.top + 3, left + thumb - 2, bar.bottom - 3};
}

CView* CScrollView::getViewAt(const CPoint& where)
{
    if (!visible || !mouseEnabled || !mouseableArea.pointInside(where))
        return nullptr;
    // Tested before the children, so that a press on a bar comes to this view's onMouseDown even
    // where a child extends beneath it.
    if (verticalBarRect().pointInside(where) || horizontalBarRect().pointInside(where))
        return this;
    return CViewContainer::getViewAt(where);
}

void CScrollView::draw(CDrawContext* context)
{
    drawBackgroundRect(context, size);
    drawChildren(context);
    auto drawBar = [context](const CScrollbar& bar, const CRect& track, const CRect& thumb) {
        if (track.isEmpty())
            return;
        if (bar.getBackgroundColor().alpha != 0)
            context->fillRect(track, bar.getBackgroundColor());
        if (bar.getFrameColor().alpha != 0)
            context->frameRect(track, bar.getFrameColor(), 1.0);
        const double radius = std::min(thumb.getWidth(), thumb.getHeight()) / 2;
        context->fillRoundRect(thumb, radius, bar.getScrollerColor());
    };
    // Drawn after the children so that the bars lie on top.
    drawBar(vertical, verticalBarRect(), verticalThumbRect());
    drawBar(horizontal, horizontalBarRect(), horizontalThumbRect());
    dirty = false;
}

bool CScrollView::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (CViewContainer::onWheel(where, distance, buttons))
        return true;
    const CPoint before = scrollOffset;
    // Shift without a horizontal bar falls through to vertical scrolling.
    if ((buttons & CButtonState::kShift) && hasHorizontalBar())
        setScrollOffset({scrollOffset.x - distance * wheelStep(), scrollOffset.y});
    else if (hasVerticalBar())
        setScrollOffset({scrollOffset.x, scrollOffset.y - distance * wheelStep()});
    // With a vertical bar the wheel counts as used even at the end of the range; with just a
    // horizontal one, it does when the offset moved.
    return scrollOffset != before || hasVerticalBar();
}

int32_t CScrollView::onKeyDown(const KitKeyCode& key)
{
    if (CViewContainer::onKeyDown(key) == kKeyHandled)
        return kKeyHandled;
    if (!hasVerticalBar())
        return kKeyNotHandled;
    const double line = 15;
    const double page = std::max(line, getChildArea().getHeight() - line);
    double y = scrollOffset.y;
    switch (key.virt)
    {
    case KitVirtualKey::up: y -= line; break;
    case KitVirtualKey::down: y += line; break;
    case KitVirtualKey::pageUp: y -= page; break;
    case KitVirtualKey::pageDown: y += page; break;
    case KitVirtualKey::home: y = 0; break;
    case KitVirtualKey::end: y = maxScrollY(); break;
    case KitVirtualKey::none:
    case KitVirtualKey::back:
    case KitVirtualKey::tab:
    case KitVirtualKey::enter:
    case KitVirtualKey::escape:
    case KitVirtualKey::left:
    case KitVirtualKey::right:
    case KitVirtualKey::deleteKey:
    default: return kKeyNotHandled;
    }
    setScrollOffset({scrollOffset.x, y});
    return kKeyHandled;
}

CMouseEventResult CScrollView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CRect vBar = verticalBarRect();
    const CRect hBar = horizontalBarRect();
    if (vBar.pointInside(where))
    {
        const CRect thumb = verticalThumbRect();
        // A press beside the thumb jumps by one visible height towards the pointer, and the same
        // press can then go on as a drag.
        if (where.y < thumb.top)
            setScrollOffset({scrollOffset.x, scrollOffset.y - getChildArea().getHeight()});
        else if (where.y >= thumb.bottom)
            setScrollOffset({scrollOffset.x, scrollOffset.y + getChildArea().getHeight()});
        drag = Drag::vertical;
    }
    else if (hBar.pointInside(where))
    {
        const CRect thumb = horizontalThumbRect();
        if (where.x < thumb.left)
            setScrollOffset({scrollOffset.x - getChildArea().getWidth(), scrollOffset.y});
        else if (where.x >= thumb.right)
            setScrollOffset({scrollOffset.x + getChildArea().getWidth(), scrollOffset.y});
        drag = Drag::horizontal;
    }
    else
    {
        return kMouseEventNotHandled;
    }
    // Taken after any jump, so that the first move continues from the new offset instead of
    // undoing it.
    dragStart = where;
    offsetAtDragStart = scrollOffset;
    return kMouseEventHandled;
}

CMouseEventResult CScrollView::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (drag == Drag::vertical)
    {
        // The drawn thumb is 4 points shorter than the one used for placing, so 4 is added back to
        // get the true travel. With a bar of 200, a thumb of 50 and a range of 600, the track is
        // 150 and 10 points of mouse movement scroll by 40. When the thumb fills the bar there is
        // no travel, and the division is skipped.
        const double track = verticalBarRect().getHeight() - (verticalThumbRect().getHeight() + 4);
        if (track > 0)
            setScrollOffset({scrollOffset.x, offsetAtDragStart.y + (where.y - dragStart.y) * maxScrollY() / track});
        return kMouseEventHandled;
    }
    if (drag == Drag::horizontal)
    {
        const double track = horizontalBarRect().getWidth() - (horizontalThumbRect().getWidth() + 4);
        // Measured from the start of the drag, so after overshooting an end the thumb lines up
        // with the pointer again on the way back.
        if (track > 0)
            setScrollOffset({offsetAtDragStart.x + (where.x - dragStart.x) * maxScrollX() / track, scrollOffset.y});
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CScrollView::onMouseUp(CPoint&, const CButtonState&)
{
    // Read before the reset, so that a release that ended no drag is reported as not handled.
    const bool wasDragging = drag != Drag::none;
    drag = Drag::none;
    return wasDragging ? kMouseEventHandled : kMouseEventNotHandled;
}
