#include "CFrame.h"

CFrame::CFrame(const CRect& frameSize, PluginGUIEditor* owner) : CViewContainer(frameSize), editor(owner) {}

CFrame::~CFrame()
{
    // Set directly rather than through setFocusView, so that no looseFocus call runs during
    // destruction.
    focusView = nullptr;
    mouseDownView = nullptr;
    hoveredView = nullptr;
    removeAll();
}

bool CFrame::open(KitPlatformView* platform)
{
    if (platform == nullptr)
        return false;
    platformView = platform;
    invalid();
    return true;
}

void CFrame::close()
{
    // The focus goes while the platform view is still attached, so a redraw requested by
    // looseFocus can still reach it.
    setFocusView(nullptr);
    platformView = nullptr;
}

void CFrame::invalidRect(const CRect& rect)
{
    if (platformView != nullptr)
        platformView->invalidate(rect);
}

void CFrame::idle() {}

void CFrame::draw(CDrawContext* context)
{
    drawBackgroundRect(context, getChildArea());
    drawChildren(context);
    dirty = false;
}

namespace
{
// The point in the coordinates of the view's parent.
CPoint toViewParent(const CView* view, CPoint where) { return view->frameToLocal(where); }
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CView* target = getViewAt(where);
    if (target == this)
        target = nullptr;
    // The old focus is dropped before the target sees the press, so a target that takes the focus
    // in onMouseDown keeps it.
    if (focusView != nullptr && focusView != target)
        setFocusView(nullptr);
    mouseDownView = nullptr;
    if (target == nullptr)
        return kMouseEventNotHandled;
    CPoint local = toViewParent(target, where);
    const CMouseEventResult result = target->onMouseDown(local, buttons);
    if (result == kMouseEventHandled)
        mouseDownView = target;
    return result;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CMouseEventResult result = kMouseEventNotHandled;
    if (CView* target = mouseDownView)
    {
        // The capture ends before the handler runs, so code called from there finds no pressed
        // view.
        mouseDownView = nullptr;
        target->remember(); // the listener may take the view out of the tree
        CPoint local = toViewParent(target, where);
        result = target->onMouseUp(local, buttons);
        target->forget();
    }
    // The hover stood still during the capture; this catches up with the view now under the
    // pointer.
    updateHover(where, buttons);
    return result;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (mouseDownView != nullptr)
    {
        CPoint local = toViewParent(mouseDownView, where);
        return mouseDownView->onMouseMoved(local, buttons);
    }
    updateHover(where, buttons);
    if (hoveredView != nullptr)
    {
        CPoint local = toViewParent(hoveredView, where);
        return hoveredView->onMouseMoved(local, buttons);
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // During a capture the hovered view stays as it is, and the release brings it up to date.
    if (mouseDownView == nullptr && hoveredView != nullptr)
    {
        CView* old = hoveredView;
        hoveredView = nullptr;
        CPoint local = toViewParent(old, where);
        old->onMouseExited(local, buttons);
    }
    return kMouseEventHandled;
}

void CFrame::updateHover(CPoint where, const CButtonState& buttons)
{
    CView* target = getViewAt(where);
    // A container counts as no hover, so moves over its empty parts are sent to no view.
    if (target == this || (target != nullptr && target->isContainer()))
        target = nullptr;
    if (target == hoveredView)
        return;
    if (CView* old = hoveredView)
    {
        hoveredView = nullptr;
        CPoint local = toViewParent(old, where);
        old->onMouseExited(local, buttons);
    }
    hoveredView = target;
    if (target != nullptr)
    {
        CPoint local = toViewParent(target, where);
        target->onMouseEntered(local, buttons);
    }
}

bool CFrame::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    return CViewContainer::onWheel(where, distance, buttons);
}

int32_t CFrame::onKeyDown(const KitKeyCode& key)
{
    if (focusView != nullptr && focusView->isShown() && focusView->onKeyDown(key) == kKeyHandled)
        return kKeyHandled;
    return CViewContainer::onKeyDown(key);
}

int32_t CFrame::onKeyUp(const KitKeyCode& key)
{
    if (focusView != nullptr && focusView->isShown() && focusView->onKeyUp(key) == kKeyHandled)
        return kKeyHandled;
    return CViewContainer::onKeyUp(key);
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    CView* old = focusView;
    // Stored before either view is called, so getFocusView already gives the new view inside
    // looseFocus, and a nested call with the same view returns at once.
    focusView = view;
    if (old != nullptr)
        old->looseFocus();
    if (view != nullptr)
        view->takeFocus();
}

void CFrame::onViewRemoved(CView* view)
{
    // Also true for a view nested inside the removed one, since a container takes its children
    // along.
    auto within = [view](CView* held) {
        if (held == nullptr)
            return false;
        if (held == view)
            return true;
        return view->isContainer() && static_cast<CViewContainer*>(view)->isChild(held, true);
    };
    if (within(focusView))
        focusView = nullptr;
    if (within(mouseDownView))
        mouseDownView = nullptr;
    if (within(hoveredView))
        hoveredView = nullptr;
}
