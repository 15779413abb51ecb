#pragma once

#include "KWInstallContext.h"

#include <string>

// Where the wizard finds its files and where it installs.
struct KWInstallerSetup
{
    std::string resourcesFolder; // the application's Contents/Resources
    std::string bundlePath;      // empty: QDData.qdbundle beside the resources
    KWInstallContext context;
};
