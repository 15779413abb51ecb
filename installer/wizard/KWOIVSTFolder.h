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
    return package.kind == kwKindVST2 && package.selected && package.platform != kwPlatformMacOS;
}

bool needsFolderPage(const InstallerModel& model);

// Whether a typed folder can take the packages, by the rule the install itself applies.
enum class FolderCheck
{
    usable,
    notAbsolute, // empty, relative, or holding a zero byte
    climbs,      // a ".." component
    isRoot,      // "/" however written ("//", "/.", "/./")
};
FolderCheck checkFolder(const std::string& folder);
inline bool isUsableFolder(const std::string& folder) { return checkFolder(folder) == FolderCheck::usable; }
} // namespace KWOIVSTFolder
