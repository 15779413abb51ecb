#pragma once

#include "KWWizardHost.h"

#include <functional>

class KWMessageLoop;
class KWUrlOpener;

// What the wizard gets from the running application: the clock, the loop to quit and the
// link opener; with reportPages it also prints "page N" for every page it shows.
class KWApplicationHost : public KWWizardHost
{
public:
    KWApplicationHost(KWUrlOpener& opener, bool reportPages);

    uint32_t ticks() override;
    void quit() override;
    bool openURL(const std::string& url) override;
    void pageShown(int32_t index) override;

    // The wizard's loop, while it runs.
    KWMessageLoop* mainLoop = nullptr;

private:
    KWUrlOpener& opener;
    bool reportPages;
};
