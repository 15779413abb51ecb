#include "KWOIVSTFolder.h"

#include "KWInstallTree.h"

#include <algorithm>

bool KWOIVSTFolder::needsFolderPage(const InstallerModel& model)
{
    return std::any_of(model.packages.begin(), model.packages.end(), usesChosenFolder);
}

KWOIVSTFolder::FolderCheck KWOIVSTFolder::checkFolder(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/' || folder.find('\0') != std::string::npos)
        return FolderCheck::notAbsolute;
    std::string normalised;
    if (!KWInstallTree::normaliseFolder(folder, normalised))
        return FolderCheck::climbs;
    return normalised == "/" ? FolderCheck::isRoot : FolderCheck::usable;
}
