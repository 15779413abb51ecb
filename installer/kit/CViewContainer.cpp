#include "CViewContainer.h"

#include "CFrame.h"

#include <algorithm>

CViewContainer::CViewContainer(const CRect& viewSize) : CView(viewSize) {}

CViewContainer::~CViewContainer()
{
    removeAll();
    setBackground(nullptr);
}

bool CViewContainer::addView(CView* view)
{
    // A view can have one parent at a time, which also rules out duplicates in the list. On false
    // the caller still holds its reference.
    if (view == nullptr || view->parent != nullptr)
        return false;
    children.push_back(view);
    view->parent = this;
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    const auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end())
        return false;
    // The redraw and the notice to the frame need the parent link, so both come before it is
    // cleared.
    view->invalid();
    if (CFrame* frame = getFrame())
        frame->onViewRemoved(view);
    children.erase(it);
    view->parent = nullptr;
    // Comes last, as giving up the reference may destroy the view. Without it the reference passes
    // to the caller.
    if (withForget)
        view->forget();
    return true;
}

void CViewContainer::removeAll(bool withForget)
{
    // removeView erases from the list, so this takes the last child each time instead of
    // iterating.
    while (!children.empty())
        removeView(children.back(), withForget);
}

CView* CViewContainer::getView(int index) const
{
    return index >= 0 && index < getNbViews() ? children[static_cast<size_t>(index)] : nullptr;
}

bool CViewContainer::isChild(const CView* view, bool deep) const
{
    for (CView* child : children)
    {
        if (child == view)
            return true;
        if (deep && child->isContainer() && static_cast<CViewContainer*>(child)->isChild(view, true))
            return true;
    }
    return false;
}

void CViewContainer::setBackground(CBitmap* bitmap)
{
    exchangeReference(background, bitmap);
    invalid();
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    // The colour goes first, so it shows through transparent parts of the bitmap and wherever the
    // bitmap does not reach.
    if (backgroundColour.alpha != 0)
        context->fillRect(rect, backgroundColour);
    if (background != nullptr && background->getPlatformBitmap() != nullptr)
        context->drawBitmap(*background, rect, backgroundOffset);
}

void CViewContainer::draw(CDrawContext* context)
{
    drawBackgroundRect(context, size);
    drawChildren(context);
    dirty = false;
}

void CViewContainer::drawChildren(CDrawContext* context)
{
    const CPoint origin = getChildOrigin();
    CRect area = getChildArea();
    // From here on the area is in child coordinates, matching the translated context. For a plain
    // container at (100, 50), 200 by 100 in size, it becomes (0, 0) to (200, 100).
    area.offset(-origin.x, -origin.y);
    context->saveState();
    context->translate(origin.x, origin.y);
    context->clipTo(area);
    for (CView* child : children)
    {
        if (!child->isVisible())
            continue;
        CRect visibleRect = child->getViewSize();
        // Children wholly outside the area are skipped.
        if (visibleRect.bound(area).isEmpty())
            continue;
        // Saved for each child, so its clip and other state changes do not carry over to the next.
        context->saveState();
        context->clipTo(child->getViewSize());
        child->draw(context);
        context->restoreState();
    }
    context->restoreState();
}

CPoint CViewContainer::toChildCoordinates(CPoint where) const
{
    const CPoint origin = getChildOrigin();
    return where.offset(-origin.x, -origin.y);
}

CView* CViewContainer::getViewAt(const CPoint& where)
{
    if (!visible || !mouseEnabled || !mouseableArea.pointInside(where))
        return nullptr;
    if (getChildArea().pointInside(where))
    {
        const CPoint local = toChildCoordinates(where);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
        {
            CView* child = *it;
            if (!child->isVisible() || !child->getMouseEnabled())
                continue;
            if (child->isContainer())
            {
                // A null answer means the point missed that container, so the search goes on with
                // the siblings below it.
                if (CView* hit = static_cast<CViewContainer*>(child)->getViewAt(local))
                    return hit;
            }
            else if (child->getMouseableArea().pointInside(local))
            {
                return child;
            }
        }
    }
    return this;
}

bool CViewContainer::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    const CPoint local = toChildCoordinates(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        // A child that declines the wheel leaves it to the ones beneath.
        if (child->isVisible() && child->getMouseEnabled() && child->getMouseableArea().pointInside(local)
            && child->onWheel(local, distance, buttons))
            return true;
    }
    return false;
}

int32_t CViewContainer::onKeyDown(const KitKeyCode& key)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->isVisible() && (*it)->onKeyDown(key) == kKeyHandled)
            return kKeyHandled;
    return kKeyNotHandled;
}

int32_t CViewContainer::onKeyUp(const KitKeyCode& key)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->isVisible() && (*it)->onKeyUp(key) == kKeyHandled)
            return kKeyHandled;
    return kKeyNotHandled;
}
