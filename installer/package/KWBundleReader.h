#pragma once

#include "InstallerModel.h"
#include "KWErrorText.h"
#include "PackageInfo.h"

class KWData;

#include <memory>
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
    // Reads the whole file once and checks it as readBundle of its bytes does. error, when
    // given, receives the verifier's texts for the package that stopped the read; bytes, when
    // given, the file's bytes that were read (also when the read failed later).
    static int readBundle(std::vector<PackageInfo>& list, const std::string& bundlePath, KWErrorText* error = nullptr,
                          std::shared_ptr<const KWData>* bytes = nullptr);
    // The catalogue of a bundle held in memory; each entry's bundleOffset and packageLength say
    // where its package lies in those bytes.
    static int readBundle(std::vector<PackageInfo>& list, const KWData& bundle, KWErrorText* error = nullptr);

    static int buildCatalogue(InstallerModel* model, std::vector<PackageInfo>& list);

    static const char* kindSuffix(int kind);
    static const char* platformSuffix(int platform);
};
