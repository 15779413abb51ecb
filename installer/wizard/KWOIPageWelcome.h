#pragma once

#include "KWOIPageBase.h"

class KWOIPageWelcome : public KWOIPageBase
{
public:
    using KWOIPageBase::KWOIPageBase;
    void buildPage() override;
    void setPageVisible(bool visible, CFrame* frame) override;
    void valueChanged(CControl* control) override;

    bool built = false;
};
