#pragma once

#include "KWOIPageBase.h"

#include <array>
#include <string>

struct KWWorkerState;

// The outcome: an initialisation error (with what to do about a damaged installer), the package
// that failed, an install of nothing, or success.
class KWOIPageFinish : public KWOIPageBase
{
public:
    enum Result : int32_t
    {
        finish = 0,
    };
    enum Tag : int32_t
    {
        finishButton = 0,
    };

    using KWOIPageBase::KWOIPageBase;
    void buildPage() override;
    void valueChanged(CControl* control) override;

    static constexpr size_t lineCount = 6;
    static constexpr const char* downloadAgainText = "Please download the installer again.";

    // The texts for the model's outcome, in the lines of the page. The run states give the
    // failure's own texts.
    static std::array<std::string, lineCount> outcomeTexts(const InstallerModel& model,
                                                           const KWWorkerState* initializeRun,
                                                           const KWWorkerState* installRun);

    const KWWorkerState* initializeRun = nullptr;
    const KWWorkerState* installRun = nullptr;
    std::array<CTextLabel*, lineCount> lines{};

protected:
    void buildContent() override;
};
