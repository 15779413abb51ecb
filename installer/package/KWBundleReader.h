#pragma once

#include "InstallerModel.h"
#include "KWErrorText.h"
#include "PackageInfo.h"

#include <string>
#include <vector>

// Reads the package bundle, verifies each package and turns the packages into the catalogue.
class KWBundleReader
{
public:
    // Result codes of readBundle and buildCatalogue; the wizard shows them as the initialisation error.
    enum Result : int
    {
        ok = 0,
        noPackages = 2,
        unreadable = 3,
        badMagic = 4,
        tooManyPackages = 5,
        badPackage = 6,
        noProductName = 7,
        internalError = 8, // the worker could not start or ran out of memory
    };

    // "QDData.qdbundle" in the application's Contents/Resources folder.
    static std::string getBundlePath();

    static int readBundle(std::vector<PackageInfo>& list);
    // error, when given, receives the verifier's texts for the package that stopped the read.
    static int readBundle(std::vector<PackageInfo>& list, const std::string& bundlePath, KWErrorText* error = nullptr);

    static int buildCatalogue(InstallerModel* model, std::vector<PackageInfo>& list);

    static const char* kindSuffix(int kind);
    static const char* platformSuffix(int platform);
};
