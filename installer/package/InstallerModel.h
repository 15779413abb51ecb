#pragma once

#include "PackageInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KWData;

// The catalogue that the wizard's pages and the workers share.
struct InstallerModel
{
    enum : int32_t
    {
        catalogueNotRead = 0,
        catalogueEmpty = 1, // the package list was empty
        catalogueBuilt = 2,
    };

    int32_t catalogueState = catalogueNotRead;
    int32_t errorCode = 0;      // initialisation error code, 0 for none
    std::vector<PackageInfo> packages;
    std::string productName = "empty";
    std::string productVersion = "empty";
    // The bundle's bytes as the Initialize worker read and verified them: the Install worker
    // installs from these, never from the file, which the invoking user may change meanwhile.
    std::shared_ptr<const KWData> bundle;
};
