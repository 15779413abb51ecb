#pragma once

#include "CKWWILabelButton.h"
#include "CKickButton.h"

#include <string>

// A push button drawn as a rounded text label that takes the hover colours while the mouse is
// over it.
class CKWWIKickButton : public CKWWILabelButton<CKickButton>
{
public:
    CKWWIKickButton(const CRect& rect, IControlListener* listener, int32_t tag, const std::string& title,
                    CViewContainer* container, CHoriTxtAlign align, CFontDesc* font, bool visible);

    void draw(CDrawContext* context) override;
};
