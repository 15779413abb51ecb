#pragma once

#include <cstdint>
#include <string>

// One catalogue entry: a package of the bundle as the wizard shows and installs it.
struct PackageInfo
{
    bool valid = false;
    std::string name;
    std::string displayName;
    int64_t packageLength = 0;
    int32_t kind = -1;
    int32_t platform = -1;
    int64_t bundleOffset = 0;
    int32_t version[4] = {0, 0, 0, 0};
    bool selected = false;
    std::string targetPath; // empty: the kind's own folder
    bool failed = false;
};
