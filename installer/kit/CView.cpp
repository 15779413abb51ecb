#include "CView.h"

#include "CFrame.h"
#include "CViewContainer.h"

CView::CView(const CRect& viewSize) : size(viewSize), mouseableArea(viewSize) {}

void CView::draw(CDrawContext*) { dirty = false; }

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotHandled; }
bool CView::onWheel(const CPoint&, float, const CButtonState&) { return false; }
int32_t CView::onKeyDown(const KitKeyCode&) { return kKeyNotHandled; }
int32_t CView::onKeyUp(const KitKeyCode&) { return kKeyNotHandled; }

void CView::setViewSize(const CRect& rect, bool invalidate)
{
    // Asked for before and after the change, so that both the old and the new place are repainted.
    if (invalidate)
        invalid();
    size = rect;
    if (invalidate)
        invalid();
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    // Hiding asks for the redraw while the view still counts as visible; showing asks once it does
    // again.
    if (!state)
        invalid();
    visible = state;
    if (state)
        invalid();
}

void CView::invalid()
{
    dirty = true;
    if (CFrame* frame = getFrame())
        frame->invalidRect(getFrameRect());
}

void CView::setDirty(bool state)
{
    if (state)
        invalid();
    else
        dirty = false;
}

CFrame* CView::getFrame() const { return parent != nullptr ? parent->getFrame() : nullptr; }

CPoint& CView::localToFrame(CPoint& point) const
{
    // Starts at the parent because the point is already in the parent's coordinates. Point (10, 5)
    // in a container whose children start at (100, 50) becomes (110, 55), and so on upwards.
    for (const CViewContainer* c = parent; c != nullptr; c = c->getParentView())
    {
        const CPoint origin = c->getChildOrigin();
        point.offset(origin.x, origin.y);
    }
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    CPoint origin;
    // The zero point carried to the frame gives the total shift, which is then subtracted.
    localToFrame(origin);
    return point.offset(-origin.x, -origin.y);
}

CRect CView::getFrameRect() const
{
    CPoint topLeft = size.getTopLeft();
    localToFrame(topLeft);
    return {topLeft.x, topLeft.y, topLeft.x + size.getWidth(), topLeft.y + size.getHeight()};
}

bool CView::isShown() const
{
    for (const CView* v = this; v != nullptr; v = v->parent)
        if (!v->visible)
            return false;
    return true;
}
