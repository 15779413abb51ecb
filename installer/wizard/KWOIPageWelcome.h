#pragma once

#include "KWOIPageBase.h"

// The product's name and version, Next and Cancel.
class KWOIPageWelcome : public KWOIPageBase
{
public:
    enum Result : int32_t
    {
        next = 0,
        cancel = 1,
    };
    enum Tag : int32_t
    {
        nextButton = 0,
        cancelButton = 1,
    };

    using KWOIPageBase::KWOIPageBase;
    void buildPage() override;
    void valueChanged(CControl* control) override;

protected:
    void buildContent() override;
};
