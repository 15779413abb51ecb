/*
 * Decides whether the folder page is needed and whether a folder is acceptable.
 */
#include "KWOIVSTFolder.h"

#include <algorithm>

bool KWOIVSTFolder::needsFolderPage(const InstallerModel& model)
{
    return std::any_of(model.packages.begin(), model.packages.end(), usesChosenFolder);
}

bool KWOIVSTFolder::isUsableFolder(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/')
        return false;
    if (folder.find('\0') != std::string::npos)
        return false;
    // Slashes alone, as in "//", name just the root and are refused.
    return folder.find_first_not_of('/') != std::string::npos;
}
