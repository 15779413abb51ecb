/*
 * Declares the greeting page, which reports whether Next or Cancel was pressed.
 */
#pragma once

#include "KWOIPageBase.h"

class KWOIPageWelcome : public KWOIPageBase
{
public:
    using KWOIPageBase::KWOIPageBase;
    void buildPage() override;
    void valueChanged(CControl* control) override;


protected:
    void buildContent() override;
};
