/*
 * Locates the bundle inside the application's folder, loads it in one go, checks its packages and
 * describes them for the wizard. The readBundle overloads form a chain: the default path leads to
 * the path version, which reads the file and passes its bytes to the version that walks the
 * package records lying back to back. buildCatalogue is a separate, later step that takes the
 * resulting list and fills the shared model. Failures come back as Result codes.
 */
#include "KWBundleReader.h"

#include "KWData.h"
#include "KWFileHelpers.h"
#include "KWPackage.h"
#include "KWWIDataHelper.h"

#include <algorithm>
#include <unistd.h>

namespace
{
constexpr int applicationDepth = 3;

// Cuts at the last slash or backslash, so "/opt/X.app/Contents" becomes "/opt/X.app"; a path
// without a separator stays as it is.
void dropLastComponent(std::string& path)
{
    const size_t at = path.find_last_of("/\\");
    if (at != std::string::npos)
        path.erase(at);
}
}

std::string KWBundleReader::getBundlePath()
{
    std::string path = kw_executablePath();
    if (path.empty())
        return {};
    // X.app/Contents/MacOS/X: the application's own folder is three components up.
    for (int i = 0; i < applicationDepth; ++i)
        dropLastComponent(path);
    return path + "/Contents/Resources/QDData.qdbundle";
}

int KWBundleReader::readBundle(std::vector<PackageInfo>& list)
{
    return readBundle(list, getBundlePath());
}

int KWBundleReader::readBundle(std::vector<PackageInfo>& list, const std::string& bundlePath, KWErrorText* error,
                               std::shared_ptr<const KWData>* bytes)
{
    list.clear();
    if (error != nullptr)
        error->clear();
    if (bytes != nullptr)
        bytes->reset();
    // One read of the whole file: what is checked is what gets installed.
    auto image = std::make_shared<KWData>();
    // On this failure the caller's bytes pointer stays null; once the file has been read, the
    // buffer is handed over whatever the checks say.
    if (!image->read(bundlePath.c_str(), 0))
        return unreadable;
    const int result = readBundle(list, *image, error);
    if (bytes != nullptr)
        *bytes = std::move(image);
    return result;
}

// A failure at a later package leaves the earlier, verified ones in list, so the result code and
// not the list tells whether the whole bundle passed.
int KWBundleReader::readBundle(std::vector<PackageInfo>& list, const KWData& bundle, KWErrorText* error)
{
    using namespace KWLayout;
    list.clear();
    // Stands in when the caller wants no texts, so the verifier has somewhere to write them.
    KWErrorText local;
    KWErrorText& verifyError = error != nullptr ? *error : local;
    verifyError.clear();
    const unsigned char* bytes = bundle.getPtr();
    const uint64_t size = bundle.getSize();
    // Must come before the header reads below: an empty KWData has a null pointer.
    if (size < bundleHeaderSize)
        return unreadable;
    if (kw_readU32(bytes) != bundleMagic)
        return badMagic;
    const uint32_t count = kw_readU32(bytes + bundleCountOffset);
    if (count == 0)
        return noPackages;
    if (count > maxPackageCount)
        return tooManyPackages;

    // The loop keeps offset <= size: it starts at a header size already checked and grows only by
    // lengths that fit the rest. That is why size - offset cannot wrap around, though both are
    // unsigned.
    uint64_t offset = bundleHeaderSize;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (size - offset < packageHeaderSize)
            return badPackage;
        const int32_t length = kw_readI32(bytes + offset + packageLengthOffset);
        // The sign is tested first because a negative length cast to 64 bits would become a huge
        // number. Comparing with the remaining bytes, instead of adding to offset, avoids
        // overflow.
        if (length <= 0 || static_cast<uint64_t>(length) > size - offset)
            return badPackage;
        const auto* package = reinterpret_cast<const KWPackage*>(bytes + offset);
        if (!KWWIDataHelper::verifyPackage(package, static_cast<size_t>(length), verifyError))
            return badPackage;
        PackageInfo info = KWWIDataHelper::getPackageInfo(package, static_cast<size_t>(length));
        info.packageLength = length;
        // With packages of 100 and 60 bytes, the entries get bundleHeaderSize and bundleHeaderSize
        // + 100 as their offsets.
        info.bundleOffset = static_cast<int64_t>(offset);
        list.push_back(std::move(info));
        offset += static_cast<uint64_t>(length);
    }
    return ok;
}

// The suffixes begin with a space because they are appended straight to the name: "Synth" as
// kwKindVST3 for kwPlatformWin64 is shown as "Synth VST3 (Win 64-bit)". An unknown kind is spelled
// out, an unknown platform adds nothing.
const char* KWBundleReader::kindSuffix(int kind)
{
    switch (kind)
    {
    case kwKindBrandFolder: return " KW";
    case kwKindAudioUnit: return " AU";
    case kwKindAAX: return " AAX";
    case kwKindVST2: return " VST2.4";
    case kwKindVST3: return " VST3";
    case kwKindWPAPI: return " MR";
    case kwKindDocumentation: return " Documentation";
    case kwKindCustomData: return " Custom Data";
    default: return " (unknown format)";
    }
}

const char* KWBundleReader::platformSuffix(int platform)
{
    switch (platform)
    {
    case kwPlatformMacOS: return " (MacOS)";
    case kwPlatformWin: return " (Win)";
    case kwPlatformWin64: return " (Win 64-bit)";
    case kwPlatformWin32: return " (Win 32-bit)";
    case kwPlatformVenueAAX: return " (VenueAAX)";
    default: return "";
    }
}

int KWBundleReader::buildCatalogue(InstallerModel* model, std::vector<PackageInfo>& list)
{
    if (model == nullptr)
        return internalError;
    if (list.empty())
    {
        model->catalogueState = InstallerModel::catalogueEmpty;
        return noPackages;
    }
    for (PackageInfo& entry : list)
        entry.displayName = entry.name + kindSuffix(entry.kind) + platformSuffix(entry.platform);
    // The caller may pass the model's own list, which then already holds the new display names and
    // needs no copy.
    if (&model->packages != &list)
        model->packages = list;
    model->catalogueState = InstallerModel::catalogueBuilt;

    // The shortest name serves as the product's: from "Synth Library" and "Synth" it takes
    // "Synth". On equal lengths the earlier entry stays, and custom data cannot replace the first
    // entry's name.
    std::string product = list.front().name;
    for (const PackageInfo& entry : list)
        if (entry.kind != kwKindCustomData && !entry.name.empty() && entry.name.size() < product.size())
            product = entry.name;
    model->productName = product;

    int32_t top[3] = {0, 0, 0};
    // Documentation and custom data do not count towards the version; a bundle holding only those
    // shows 0.0.0.
    for (const PackageInfo& entry : list)
        if (entry.kind != kwKindDocumentation && entry.kind != kwKindCustomData)
            for (int i = 0; i < 3; ++i)
                top[i] = std::max(top[i], entry.version[i]);
    model->productVersion = std::to_string(top[0]) + "." + std::to_string(top[1]) + "." + std::to_string(top[2]);
    // A missing name is reported only after the model is filled, so catalogueState is
    // catalogueBuilt in that case too.
    return product.empty() ? noProductName : ok;
}
