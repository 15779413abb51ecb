#pragma once

#include "PackageInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// The catalogue that the wizard's pages and the workers share.
struct InstallerModel
{
    int32_t catalogueState = 0; // 0 not read yet, 1 no packages, 2 built
    int32_t errorCode = 0;      // initialisation error code, 0 for none
    std::vector<PackageInfo> packages;
    std::string productName = "empty";
    std::string productVersion = "empty";
};
