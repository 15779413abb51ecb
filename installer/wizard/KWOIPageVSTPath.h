#pragma once

#include "KWOIPageBase.h"

#include <memory>

class CTextEdit;

// The folder for the VST2.4 packages that do not go to the fixed folder.
class KWOIPageVSTPath : public KWOIPageBase
{
public:
    enum Result : int32_t
    {
        next = 0, // the folder is stored in the packages
        cancel = 1,
        back = 4,
    };
    enum Tag : int32_t
    {
        nextButton = 0,
        cancelButton = 1,
        folderField = 2,
        browseButton = 3,
        backButton = 4,
    };

    using KWOIPageBase::KWOIPageBase;
    void buildPage() override;
    void valueChanged(CControl* control) override;
    void browseForFolder();

    CTextEdit* pathEdit = nullptr;
    // Shown when Next finds no usable folder in the field.
    CTextLabel* folderWarning = nullptr;

protected:
    void buildContent() override;

private:
    // Lets a chooser that answers after the page is gone do nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
