#pragma once

#include "CKWWILabelButton.h"
#include "COnOffButton.h"

#include <string>

// A two-state button drawn as a text label with hover colours.
class CKWWIOnOffButton : public CKWWILabelButton<COnOffButton>
{
public:
    CKWWIOnOffButton(const CRect& rect, IControlListener* listener, int32_t tag, const std::string& title,
                     CViewContainer* container, CHoriTxtAlign align, CFontDesc* font, bool visible);
};
