#pragma once

#include "CKWWIView.h"
#include "KWOIWorkerPage.h"

// Shown while the Install worker installs the selected packages.
class KWOIPageInstall : public KWOIWorkerPage
{
public:
    using KWOIWorkerPage::KWOIWorkerPage;
    void buildPage() override;

    CTextLabel* progressLabel = nullptr;
    // Shows the progress bar at percent (0 to 100).
    void showPercent(int32_t percent);

protected:
    std::unique_ptr<KWThread> launch() override;

private:
    CRect barRect;
    CKWWIView* bar = nullptr;
};
