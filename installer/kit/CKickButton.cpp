#include "CKickButton.h"

CKickButton::CKickButton(const CRect& viewSize, IControlListener* buttonListener, int32_t buttonTag, CBitmap* bitmap,
                         CPoint bitmapOffset)
    : CControl(viewSize, buttonListener, buttonTag), background(bitmap), offset(bitmapOffset)
{
    if (background != nullptr)
        background->remember();
}

CKickButton::~CKickButton()
{
    if (background != nullptr)
        background->forget();
}

void CKickButton::draw(CDrawContext* context)
{
    // The two halves of the bitmap, stacked: released above, pressed below.
    if (background != nullptr && background->getPlatformBitmap() != nullptr)
    {
        const double half = background->getHeight() / 2;
        context->drawBitmap(*background, size, {offset.x, offset.y + (value > 0.5f ? half : 0.0)});
    }
    dirty = false;
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    setValue(size.pointInside(where) ? vmax : vmin);
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (!editing)
        return kMouseEventNotHandled;
    setValue(size.pointInside(where) ? vmax : vmin);
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& where, const CButtonState&)
{
    if (!editing)
        return kMouseEventNotHandled;
    if (size.pointInside(where))
    {
        setValue(vmax);
        valueChanged();
    }
    setValue(vmin);
    valueChanged();
    endEdit();
    return kMouseEventHandled;
}
