#pragma once

#include "KWOIPageBase.h"

#include <vector>

class CKWWICheckboxOnOffButton;

// The component choice: one check box per package (custom data is always installed).
class KWOIPageSelection : public KWOIPageBase
{
public:
    using KWOIPageBase::KWOIPageBase;
    ~KWOIPageSelection() override;
    void buildPage() override;
    void valueChanged(CControl* control) override;

    // One entry per package, null where the package has no check box.
    std::vector<CKWWICheckboxOnOffButton*> checkBoxes;

protected:
    void buildContent() override;

private:
    void showChecked(CKWWICheckboxOnOffButton* box, bool checked);
    CBitmap* checkBitmap = nullptr;
};
