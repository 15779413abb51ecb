#pragma once

#include "KWOIPageBase.h"

#include <array>
#include <string>

struct KWWorkerState;

// The outcome: an initialisation error, the package that failed, or success.
class KWOIPageFinish : public KWOIPageBase
{
public:
    using KWOIPageBase::KWOIPageBase;
    void buildPage() override;
    void valueChanged(CControl* control) override;

    // The texts for the model's outcome, in the five lines of the page. The run states give
    // the failure's own texts.
    static std::array<std::string, 5> outcomeTexts(const InstallerModel& model, const KWWorkerState* initializeRun,
                                                   const KWWorkerState* installRun);

    const KWWorkerState* initializeRun = nullptr;
    const KWWorkerState* installRun = nullptr;
    std::array<CTextLabel*, 5> lines{};

protected:
    void buildContent() override;
};
