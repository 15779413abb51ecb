#pragma once

#include <string>
#include <vector>

// Puts package records (from KWPackageWriter) into a bundle file.
class KWBundleWriter
{
public:
    void addPackage(std::vector<unsigned char> package) { packages.push_back(std::move(package)); }
    bool build(std::vector<unsigned char>& bundle) const;
    // Writes under a temporary name and renames, so a failed build leaves no half bundle behind.
    bool writeFile(const std::string& path) const;
    const std::string& error() const { return lastError; }

private:
    bool check() const;

    std::vector<std::vector<unsigned char>> packages;
    mutable std::string lastError;
};
