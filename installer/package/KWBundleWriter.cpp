#include "KWBundleWriter.h"

#include "KWByteOrder.h"
#include "KWPackage.h"

#include <cstdio>
#include <unistd.h>

bool KWBundleWriter::build(std::vector<unsigned char>& bundle) const
{
    using namespace KWLayout;
    if (packages.empty() || packages.size() > maxPackageCount)
    {
        lastError = "a bundle holds 1 to 2048 packages";
        return false;
    }
    std::vector<unsigned char> out(bundleHeaderSize, 0);
    kw_writeU32(out.data(), bundleMagic);
    kw_writeU32(out.data() + bundleCountOffset, static_cast<uint32_t>(packages.size()));
    for (const auto& package : packages)
    {
        if (package.size() < minPackageSize)
        {
            lastError = "not a package record";
            return false;
        }
        out.insert(out.end(), package.begin(), package.end());
    }
    bundle = std::move(out);
    return true;
}

bool KWBundleWriter::writeFile(const std::string& path) const
{
    std::vector<unsigned char> bytes;
    if (!build(bytes))
        return false;
    const std::string temporary = path + ".part" + std::to_string(getpid());
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr)
    {
        lastError = "cannot write " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        lastError = "cannot write " + path;
        return false;
    }
    return true;
}
