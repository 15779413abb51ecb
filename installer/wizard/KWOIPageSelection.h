#pragma once

#include "KWOIPageBase.h"

#include <vector>

class CKWWICheckboxOnOffButton;

// The component choice: one check box per package (custom data is always installed).
class KWOIPageSelection : public KWOIPageBase
{
public:
    enum Result : int32_t
    {
        install = 0,      // no folder to choose
        chooseFolder = 1, // a selected VST2.4 package needs the folder page first
        cancel = 2,
    };
    enum Tag : int32_t
    {
        installButton = 0,
        cancelButton = 2,
    };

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
