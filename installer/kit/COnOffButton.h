#pragma once

#include "CBitmap.h"
#include "CControl.h"

// A two-state button: a left-button click released inside toggles the value between minimum
// and maximum and tells the listener once; released outside, nothing happens.
class COnOffButton : public CControl
{
public:
    COnOffButton(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background = nullptr);
    ~COnOffButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

protected:
    CBitmap* background;
};
