#include "COnOffButton.h"

COnOffButton::COnOffButton(const CRect& viewSize, IControlListener* buttonListener, int32_t buttonTag,
                           CBitmap* bitmap)
    : CControl(viewSize, buttonListener, buttonTag), background(bitmap)
{
    if (background != nullptr)
        background->remember();
}

COnOffButton::~COnOffButton()
{
    if (background != nullptr)
        background->forget();
}

void COnOffButton::draw(CDrawContext* context)
{
    if (background != nullptr && background->getPlatformBitmap() != nullptr)
    {
        const double half = background->getHeight() / 2;
        context->drawBitmap(*background, size, {0.0, value > 0.5f ? half : 0.0});
    }
    dirty = false;
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    return kMouseEventHandled;
}

CMouseEventResult COnOffButton::onMouseUp(CPoint& where, const CButtonState&)
{
    if (!editing)
        return kMouseEventNotHandled;
    if (mouseableArea.pointInside(where))
    {
        setValue(value > vmin ? vmin : vmax);
        valueChanged();
    }
    endEdit();
    return kMouseEventHandled;
}
