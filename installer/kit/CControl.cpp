/*
 * Keeps a control's value within its limits and passes the steps of an edit to the listener, if
 * there is one. setValue just stores the value and requests a redraw; the listener hears of it
 * when the caller then calls valueChanged.
 */
#include "CControl.h"

#include "CBitmap.h"

#include <algorithm>

CControl::CControl(const CRect& viewSize, IControlListener* controlListener, int32_t controlTag)
    : CView(viewSize), listener(controlListener), tag(controlTag)
{
}

void CControl::setValue(float newValue)
{
    // The limits are sorted because std::clamp needs the lower one first.
    newValue = std::clamp(newValue, std::min(vmin, vmax), std::max(vmin, vmax));
    if (newValue != value)
    {
        value = newValue;
        invalid();
    }
}

void CControl::beginEdit()
{
    editing = true;
    if (listener != nullptr)
        listener->controlBeginEdit(this);
}

void CControl::endEdit()
{
    editing = false;
    if (listener != nullptr)
        listener->controlEndEdit(this);
}

void CControl::valueChanged()
{
    if (listener != nullptr)
        listener->valueChanged(this);
}

void CControl::drawStateHalf(CDrawContext* context, const CBitmap* bitmap, CPoint offset) const
{
    if (bitmap == nullptr || bitmap->getPlatformBitmap() == nullptr)
        return;
    // With an image 40 points high the pressed half starts 20 down; a value of exactly 0.5 still
    // shows the upper half.
    const double half = bitmap->getHeight() / 2;
    context->drawBitmap(*bitmap, size, {offset.x, offset.y + (value > 0.5f ? half : 0.0)});
}
