#pragma once

#include "COnOffButton.h"
#include "CTextLabel.h"
#include "CViewContainer.h"

#include <string>

// A two-state button drawn as a text label with hover colours.
class CKWWIOnOffButton : public COnOffButton
{
public:
    CKWWIOnOffButton(const CRect& rect, IControlListener* listener, int32_t tag, const std::string& title,
                     CViewContainer* parent, CHoriTxtAlign align, CFontDesc* font, bool visible);
    ~CKWWIOnOffButton() override;

    void setVisible(bool state) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;

    CTextLabel* getLabel() const { return label; }
    bool isHovered() const { return hovered; }

    CColor normalBackColour;
    CColor hoverBackColour;
    CColor normalFontColour;
    CColor hoverFontColour;
    CColor frameColour;

protected:
    CTextLabel* label;
    bool hovered = false;
};
