#pragma once

#include "InstallerModel.h"
#include "KWPackage.h"
#include "PackageInfo.h"

#include <string>

// Which packages install into the folder the user picks on the VST folder page. The same rule
// decides whether that page is shown and which packages take its folder.
namespace KWOIVSTFolder
{
// A selected VST2.4 package of another platform than the one the fixed folder is for.
inline bool usesChosenFolder(const PackageInfo& package)
{
    return package.kind == kwKindVST2 && package.selected && package.platform != 0;
}

bool needsFolderPage(const InstallerModel& model);
// A folder the installer can take: an absolute path with something after the root.
bool isUsableFolder(const std::string& folder);
} // namespace KWOIVSTFolder
