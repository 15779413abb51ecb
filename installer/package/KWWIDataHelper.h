#pragma once

#include "KWErrorText.h"
#include "KWInstallContext.h"
#include "KWPackage.h"
#include "PackageInfo.h"

#include <cstddef>
#include <string>

class KWData;
class KWInstallTree;
class KWNodeIterator;

// Package verification, package information and the install engine.
// Failures answer false and leave a title and a text in the caller's KWErrorText; nothing here
// keeps state between calls, so two runs on two threads never share a string.
class KWWIDataHelper
{
public:
    // Clears error first; a failure leaves its title and text there.
    static bool verifyPackage(const KWPackage* package, size_t length, KWErrorText& error);
    static PackageInfo getPackageInfo(const KWPackage* package, size_t length);
    // The name of the first directory or file node, less its extension (and manual words for files).
    static std::string getPackageName(const KWPackage* package, size_t length);

    // Installs one verified package; an empty targetPath means the kind's own folder.
    static bool installPackage(const KWPackage* package, size_t length, std::string targetPath, KWErrorText& error,
                               const KWInstallContext& context = {});
    // One pass over the archive: the nodes whose type equals pass.
    static bool handleNodes(const KWPackage* package, size_t length, int pass, KWInstallTree& tree,
                            const std::string& productName, const KWInstallContext& context, KWErrorText& error);

    static std::string getRootPath(int kind, int platform, std::string name);
    static bool mkdirRecursive(std::string path, int mode);
    // Runs the script's content (as the package holds it, never the copy in the tree) with the
    // shell, starting in a private folder of its own; its exit status is not examined. False
    // when it could not be started, was stopped or ran past its time limit. installFolder is the
    // package's folder as it lies on this system (below the install root), which the script
    // finds in QD_INSTALL_FOLDER.
    static bool executeScriptFile(const std::string& relativePath, const KWData& content,
                                  const std::string& productName, const std::string& installFolder,
                                  const KWInstallContext& context, KWErrorText& error);
    static bool deleteScriptFile(KWInstallTree& tree, const std::string& relativePath, KWErrorText& error);

private:
    // A walk that stopped on a malformed archive or node fails its package with the matching text.
    static bool walkEndedCleanly(const KWNodeIterator& nodes, KWErrorText& error);
};
