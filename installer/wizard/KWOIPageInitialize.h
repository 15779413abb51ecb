#pragma once

#include "KWOIWorkerPage.h"

// Shown while the Initialize worker reads and verifies the bundle.
class KWOIPageInitialize : public KWOIWorkerPage
{
public:
    using KWOIWorkerPage::KWOIWorkerPage;
    void buildPage() override;

protected:
    std::unique_ptr<KWThread> launch() override;
};
