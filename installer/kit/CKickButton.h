#pragma once

#include "CBitmap.h"
#include "CControl.h"

// A push button. A left-button press sets the maximum while the mouse stays inside; the
// release tells the listener the maximum when it happened inside, then resets the value to the
// minimum and tells the listener again, wherever it happened. Listeners that must act once per
// click look for a value above the middle.
class CKickButton : public CControl
{
public:
    CKickButton(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CPoint offset = {});
    ~CKickButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

protected:
    CBitmap* background;
    CPoint offset;
};
