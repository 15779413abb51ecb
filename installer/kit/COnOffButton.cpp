/*
 * Toggles on release: the press just opens an edit, and the release flips the value if it lands in
 * the mouseable area, then closes the edit either way.
 */
#include "COnOffButton.h"

COnOffButton::COnOffButton(const CRect& viewSize, IControlListener* buttonListener, int32_t buttonTag,
                           CBitmap* bitmap)
    : CControl(viewSize, buttonListener, buttonTag), background(rememberIfAny(bitmap))
{
}

COnOffButton::~COnOffButton() { forgetIfAny(background); }

void COnOffButton::draw(CDrawContext* context)
{
    drawStateHalf(context, background, {});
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
        // Anything above vmin counts as on, so with limits 0 and 1 a value of 0.3 goes to 0.
        setValue(value > vmin ? vmin : vmax);
        valueChanged();
    }
    endEdit();
    return kMouseEventHandled;
}
