#pragma once

#include "CFontDesc.h"
#include "CRect.h"
#include "KWInstallerSetup.h"

#include <array>
#include <string>

class KitPlatformView;
class KWWizardHost;

// The entries of the fonts table that the pages use; the others are made all the same.
enum class KWOIFont : size_t
{
    licence = 5,  // the licence text and its links
    heading = 10, // the component selection's heading
    button = 14,
    title = 15,   // page titles and the worker pages' status line
    field = 18,   // the component selection's question and the folder field
    body = 19,    // body text and check box titles
};

// What every page shares: the page rectangle, the fonts, and the services of the application.
struct OfflineInstallerResources
{
    static constexpr int fontCount = 21;

    CRect pageRect;
    std::array<CFontDesc*, fontCount> fonts{};
    KitPlatformView* platform = nullptr;
    KWWizardHost* host = nullptr;
    const KWInstallerSetup* setup = nullptr;

    CFontDesc* font(KWOIFont role) const { return fonts[static_cast<size_t>(role)]; }
    // The path of a file in the application's resources.
    std::string resourcePath(const std::string& name) const;
};
