#pragma once

#include "CFontDesc.h"
#include "CRect.h"
#include "KWInstallerSetup.h"

#include <array>
#include <string>

class KitPlatformView;
class KWWizardHost;

// What every page shares: the page rectangle, the fonts, and the services of the application.
struct OfflineInstallerResources
{
    static constexpr int fontCount = 21;

    CRect pageRect;
    std::array<CFontDesc*, fontCount> fonts{};
    KitPlatformView* platform = nullptr;
    KWWizardHost* host = nullptr;
    const KWInstallerSetup* setup = nullptr;

    // The path of a file in the application's resources.
    std::string resourcePath(const std::string& name) const;
};
