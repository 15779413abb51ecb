/*
 * Joins finished package records into one bundle: a header with magic number and count, then the
 * records in the order they were added. build makes it in memory and writeFile on disk, and both
 * run check first. A failure leaves its reason in lastError, which success does not clear, so
 * error() has a meaning just after a false result.
 */
#include "KWBundleWriter.h"

#include "KWByteOrder.h"
#include "KWPackage.h"

#include "KWReplacingFile.h"

namespace
{
// The bundle header for count packages.
std::vector<unsigned char> bundleHeader(size_t count)
{
    using namespace KWLayout;
    std::vector<unsigned char> head(bundleHeaderSize, 0);
    kw_writeU32(head.data(), bundleMagic);
    // The count fits 32 bits because check has already limited it.
    kw_writeU32(head.data() + bundleCountOffset, static_cast<uint32_t>(count));
    return head;
}
} // namespace

bool KWBundleWriter::check() const
{
    using namespace KWLayout;
    if (packages.empty() || packages.size() > maxPackageCount)
    {
        lastError = "a bundle holds 1 to 2048 packages";
        return false;
    }
    for (const auto& package : packages)
    {
        if (package.size() < minPackageSize)
        {
            lastError = "not a package record";
            return false;
        }
    }
    return true;
}

bool KWBundleWriter::build(std::vector<unsigned char>& bundle) const
{
    if (!check())
        return false;
    std::vector<unsigned char> out = bundleHeader(packages.size());
    for (const auto& package : packages)
        out.insert(out.end(), package.begin(), package.end());
    // Handed over at the end, so a failed check leaves the caller's bundle untouched.
    bundle = std::move(out);
    return true;
}

bool KWBundleWriter::writeFile(const std::string& path) const
{
    if (!check())
        return false;
    // Written package by package: the bundle is never held whole beside its packages.
    KWReplacingFile file;
    const std::vector<unsigned char> head = bundleHeader(packages.size());
    // ok carries the first failure along: later writes are skipped and commit is not reached.
    bool ok = file.open(path, std::nullopt) && file.write(head.data(), head.size());
    for (const auto& package : packages)
        ok = ok && file.write(package.data(), package.size());
    if (!ok || !file.commit())
    {
        lastError = "cannot write " + path;
        return false;
    }
    return true;
}
