/*
 * Follows a press through to its release: the press opens an edit, moves change the value without
 * telling the listener, and the release sends the notices and closes the edit. The editing flag
 * links the steps, so a move or release without an accepted press is refused.
 */
#include "CKickButton.h"

CKickButton::CKickButton(const CRect& viewSize, IControlListener* buttonListener, int32_t buttonTag, CBitmap* bitmap,
                         CPoint bitmapOffset)
    : CControl(viewSize, buttonListener, buttonTag), background(rememberIfAny(bitmap)), offset(bitmapOffset)
{
}

CKickButton::~CKickButton() { forgetIfAny(background); }

void CKickButton::draw(CDrawContext* context)
{
    drawStateHalf(context, background, offset);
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
        // With limits 0 and 1, a release inside reports 1 and then 0; one outside reports just 0.
        setValue(vmax);
        valueChanged();
    }
    setValue(vmin);
    valueChanged();
    endEdit();
    return kMouseEventHandled;
}
