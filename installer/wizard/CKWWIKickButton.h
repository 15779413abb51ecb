#pragma once

#include "CKickButton.h"
#include "CTextLabel.h"
#include "CViewContainer.h"

#include <string>

// A push button drawn as a text label that takes the hover colours while the mouse is over it.
class CKWWIKickButton : public CKickButton
{
public:
    CKWWIKickButton(const CRect& rect, IControlListener* listener, int32_t tag, const std::string& title,
                    CViewContainer* parent, CHoriTxtAlign align, CFontDesc* font, bool visible);
    ~CKWWIKickButton() override;

    void setVisible(bool state) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;

    CTextLabel* getLabel() const { return label; }
    bool isHovered() const { return hovered; }
    // Puts the normal colours and the frame colour on the label.
    void applyNormalColours();

    CColor normalBackColour;
    CColor hoverBackColour;
    CColor normalFontColour;
    CColor hoverFontColour;
    CColor frameColour;

protected:
    CTextLabel* label;
    bool hovered = false;
};
