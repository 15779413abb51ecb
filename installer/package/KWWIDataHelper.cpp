#include "KWWIDataHelper.h"

#include "KWCrypto.h"
#include "KWData.h"
#include "KWFileHelpers.h"
#include "KWInstallTree.h"
#include "KWNodeContent.h"
#include "KWNodeIterator.h"

#include "KWScriptRunner.h"

#include <chrono>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace
{
const char* const notAPackage = "This is not a valid qdpackage file.";

const char* const aaxSignature = "Contents/__Pace_Eden.bundle/Contents/Resources/Signatures/codesign.dsig";
// aaxSignature has 71 characters, so dropping the last 63 of a path that ends with it keeps its
// first 8, "Contents", to which aaxOlderPlace is then added.
constexpr size_t aaxSignatureTail = 63;
const char* const aaxOlderPlace = "/Resources/__Pace_Eden/Signatures/codesign.dsig";
// Resolved from the folder that holds the link: three steps up from Signatures lead to Contents.
const char* const aaxLinkTarget = "../../../__Pace_Eden.bundle/Contents/Resources/Signatures/codesign.dsig";

// Paths whose decode and permission failures are passed over.
bool isTolerated(const std::string& path)
{
    return path.find("Icon\r") != std::string::npos
           || path.find("Vorlentia QRX-5\\07 Female Voice 4") != std::string::npos;
}

void cutAt(std::string& s, const char* word)
{
    const size_t at = s.find(word);
    if (at != std::string::npos)
        s.erase(at);
}

constexpr int executeBits = 0111;
constexpr int versionCount = 4;
constexpr size_t passwordBufferSize = 16384;

// "path: reason", or the path alone when there is no reason.
std::string withReason(const std::string& path, const std::string& reason)
{
    return reason.empty() ? path : path + ": " + reason;
}

// A time limit as the error texts show it: "10 minutes", "1 second", "250 ms".
std::string durationText(std::chrono::milliseconds limit)
{
    const long long ms = limit.count();
    const auto counted = [](long long n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    if (ms > 0 && ms % 60000 == 0)
        return counted(ms / 60000, "minute");
    if (ms > 0 && ms % 1000 == 0)
        return counted(ms / 1000, "second");
    return std::to_string(ms) + " ms";
}

// Every node's relative path: what the package itself installs is never taken for a leftover.
std::unordered_set<std::string> nodePaths(const KWPackage* package, size_t length)
{
    std::unordered_set<std::string> paths;
    KWNodeIterator nodes(kw_bytes(package), length);
    KWNodeView node;
    while (nodes.next(node))
        paths.emplace(node.name);
    return paths;
}

// Root, and the user the install is for when the system knows them.
KWFolderTrust trustFor(const KWInstallContext& context)
{
    KWFolderTrust trust;
    const std::string user = context.user();
    std::vector<char> buffer(passwordBufferSize);
    passwd entry{};
    passwd* found = nullptr;
    // getpwnam_r also returns 0 for an unknown name and then leaves found null, so both are
    // tested; without a match trust.user keeps its default.
    if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        trust.user = found->pw_uid;
    return trust;
}
} // namespace

// A walk that stopped on a malformed archive or node fails its package with the matching text.
bool KWWIDataHelper::walkEndedCleanly(const KWNodeIterator& nodes, KWErrorText& error)
{
    if (nodes.status() == KWNodeIterator::Status::badArchive)
    {
        error.set("Unpack error (arch)", notAPackage);
        return false;
    }
    if (nodes.status() == KWNodeIterator::Status::badNode)
    {
        error.set("Unpack error (node)", notAPackage);
        return false;
    }
    return true;
}

bool KWWIDataHelper::verifyPackage(const KWPackage* package, size_t length, KWErrorText& error)
{
    using namespace KWLayout;
    error.clear();
    // These two cases fail with no title or text, since error was just cleared.
    if (package == nullptr || length < minPackageSize)
        return false;
    const unsigned char* bytes = kw_bytes(package);
    if (kw_readU32(bytes + packageMagicOffset) != packageMagic)
    {
        error.set("Invalid Package", notAPackage);
        return false;
    }
    // The field is signed and both sides are widened before comparing, so a negative value matches
    // no length.
    if (static_cast<int64_t>(kw_readI32(bytes + packageLengthOffset)) != static_cast<int64_t>(length))
    {
        error.set("File corrupted.", "Filesize mismatch.");
        return false;
    }
    md5Context md5;
    KWCrypto::md5(reinterpret_cast<const char*>(bytes + packageDigestedFrom), length - packageDigestedFrom, &md5);
    if (std::memcmp(md5.digest, bytes + packageDigestOffset, sizeof md5.digest) != 0)
    {
        error.set("File corrupted.", "Installer was corrupted.");
        return false;
    }
    // Walks every node without using it, so that a malformed one is found before an install has
    // written anything.
    KWNodeIterator nodes(bytes, length);
    KWNodeView node;
    while (nodes.next(node))
    {
    }
    return walkEndedCleanly(nodes, error);
}

std::string KWWIDataHelper::getPackageName(const KWPackage* package, size_t length)
{
    if (package == nullptr)
        return {};
    KWNodeIterator nodes(kw_bytes(package), length);
    KWNodeView node;
    while (nodes.next(node))
    {
        if (node.type != kwNodeDirectory && node.type != kwNodeFile)
            continue;
        std::string name(node.name);
        // A file "Foo 1.2 Manual.pdf" loses its extension, then " Manual", and gives "Foo 1.2"; a
        // directory "Foo.vst3" gives "Foo".
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
        if (node.type == kwNodeFile)
        {
            cutAt(name, " Manual");
            cutAt(name, " Handbuch");
            cutAt(name, " Anleitung");
        }
        return name;
    }
    return {};
}

PackageInfo KWWIDataHelper::getPackageInfo(const KWPackage* package, size_t length)
{
    using namespace KWLayout;
    PackageInfo info;
    if (package == nullptr || length < packageHeaderSize)
        return info;
    info.kind = kw_packageField(package, packageKindOffset);
    info.platform = kw_packageField(package, packagePlatformOffset);
    // The version is four 4-byte fields in a row; the last, i = 3, lies 12 bytes after the first.
    for (int i = 0; i < versionCount; ++i)
        info.version[i] = kw_packageField(package, packageVersionOffset + 4 * static_cast<size_t>(i));
    info.name = getPackageName(package, length);
    info.valid = true;
    return info;
}

std::string KWWIDataHelper::getRootPath(int kind, int /*platform*/, std::string name)
{
#if defined(__APPLE__)
    const char* const brandFolder = "/Library/Application Support/Ostrevan/Plugins";
    const char* const vst3Folder = "/Library/Audio/Plug-Ins/VST3";
    const std::string documentation = "/Applications/Ostrevan";
#else
    // What is local to this machine and not tied to its architecture, for every user.
    const char* const brandFolder = "/usr/local/share/Ostrevan/Plugins";
    const char* const vst3Folder = "/usr/local/lib/vst3"; // where Linux hosts look for VST3 plug-ins
    const std::string documentation = "/usr/local/share/doc/Ostrevan";
#endif
    switch (kind)
    {
    case kwKindBrandFolder: return brandFolder;
    case kwKindAudioUnit: return "/Library/Audio/Plug-Ins/Components";
    case kwKindAAX: return "/Library/Application Support/Avid/Audio/Plug-Ins";
    case kwKindVST2: return "/Library/Audio/Plug-Ins/VST/Ostrevan";
    case kwKindVST3: return vst3Folder;
    case kwKindWPAPI: return "/Library/Audio/Plug-Ins/WPAPI";
    case kwKindDocumentation: return name.empty() ? documentation : documentation + "/" + name;
    case kwKindCustomData: return "/tmp";
    default: return {};
    }
}

bool KWWIDataHelper::mkdirRecursive(std::string path, int mode)
{
    if (path.empty())
        return false;
    if (kw_exists(path))
        return true;
    // For "/a/b/c" the slashes yield "", "/a" and "/a/b"; the empty part is skipped and the full
    // path is made after the loop. Results of the single calls are not checked, because the
    // closing kw_exists decides.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && !kw_exists(part))
            kw_mkdir(part.c_str(), mode);
    }
    kw_mkdir(path.c_str(), mode);
    return kw_exists(path);
}

bool KWWIDataHelper::executeScriptFile(const std::string& relativePath, const KWData& content,
                                       const std::string& productName, const std::string& installFolder,
                                       const KWInstallContext& context, KWErrorText& error)
{
    KWScriptRunner::Script script;
    script.content = content.getPtr();
    script.size = content.getSize();
    const size_t slash = relativePath.rfind('/');
    script.name = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
    script.user = context.user();
    script.home = context.home();
    script.installFolder = installFolder;
    script.arguments.push_back(script.user);
    if (!productName.empty())
        script.arguments.push_back(productName);
    script.arguments.push_back(script.home);
    script.shell = context.shell;
    script.privateBase = context.scriptFolder;
    script.stopRequested = context.stopRequested;
    script.timeLimit = context.scriptTimeLimit;
    script.stopGrace = context.scriptStopGrace;
    const KWScriptRunner::Result result = KWScriptRunner::run(script);
    switch (result.outcome)
    {
    case KWScriptRunner::Outcome::ran: return true;
    case KWScriptRunner::Outcome::notStarted:
        error.set("Error", "Couldn't execute script file." + (result.reason.empty() ? "" : " " + result.reason));
        return false;
    case KWScriptRunner::Outcome::stopped:
        error.set("Error", "Installation stopped. The script " + script.name + " was ended.");
        return false;
    case KWScriptRunner::Outcome::timedOut:
        error.set("Error", "The script " + script.name + " ran longer than " + durationText(context.scriptTimeLimit)
                               + " and was ended.");
        return false;
    }
    return false;
}

bool KWWIDataHelper::deleteScriptFile(KWInstallTree& tree, const std::string& relativePath, KWErrorText&)
{
    // The script may have moved folders of the tree: its way is walked afresh.
    tree.forgetFolders();
    tree.removeFile(relativePath);
    return true;
}

bool KWWIDataHelper::handleNodes(const KWPackage* package, size_t length, int pass, KWInstallTree& tree,
                                 const std::string& productName, const KWInstallContext& context, KWErrorText& error)
{
    if (package == nullptr)
        return false;
    KWNodeIterator nodes(kw_bytes(package), length);
    KWNodeView node;
    while (true)
    {
        if (context.stopRequested != nullptr && context.stopRequested->load(std::memory_order_acquire))
        {
            error.set("Error", "Installation stopped.");
            return false;
        }
        if (!nodes.next(node))
            break;
        if (node.type != pass)
            continue;
        const std::string relative(node.name);
        const std::string path = tree.fullPath(relative);
        const bool tolerated = isTolerated(path);
        const bool script = node.type == kwNodePreInstallScript || node.type == kwNodePostInstallScript;
        bool modeSet = false;
        bool decoded = false;
        bool written = false;
        KWData content;

        if (node.type == kwNodeFile || script)
        {
            decoded = KWNodeContent::unpack(node.content, node.contentSize, content);
            if (!decoded && !tolerated)
            {
                error.set("Error", "Unpack failed.");
                return false;
            }
            if (relative.find(aaxSignature) != std::string::npos && relative.size() > aaxSignatureTail)
            {
                const std::string older = relative.substr(0, relative.size() - aaxSignatureTail) + aaxOlderPlace;
                tree.removeFile(older);
                tree.makeLink(older, aaxLinkTarget);
            }
            if (decoded || content.getSize() > 0)
            {
                // A script gets its execute bits on the descriptor, before anyone can see it.
                const int mode = script ? node.mode | executeBits : node.mode;
                switch (tree.writeFile(relative, content.getPtr(), content.getSize(), mode))
                {
                case KWInstallTree::WriteResult::written:
                    modeSet = true;
                    written = true;
                    break;
                case KWInstallTree::WriteResult::cannotOpen:
                    if (!tolerated)
                    {
                        error.set("Couldn't set file attributes", withReason(path, tree.reason()));
                        return false;
                    }
                    modeSet = true;
                    break;
                case KWInstallTree::WriteResult::cannotWrite:
                    error.set("Couldn't write file.", withReason(path, tree.reason()));
                    return false;
                }
            }
        }
        else if (node.type == kwNodeDirectory)
        {
            switch (tree.prepareFolder(relative, node.mode))
            {
            case KWInstallTree::FolderResult::ready: break;
            case KWInstallTree::FolderResult::cannotCreate:
                error.set("Couldn't create directory.", withReason(path, tree.reason()));
                return false;
            case KWInstallTree::FolderResult::cannotSetMode:
                if (!tolerated)
                {
                    error.set("Couldn't set file attributes", withReason(path, tree.reason()));
                    return false;
                }
                break;
            }
            modeSet = true;
        }
        else
        {
            continue;
        }

        if (!modeSet && !tree.setFileMode(relative, node.mode) && !tolerated)
        {
            error.set("Couldn't set file attributes", withReason(path, tree.reason()));
            return false;
        }

        if (script)
        {
            // Only what the package holds runs: a script that did not decode cannot be started.
            bool ran = decoded;
            if (!decoded)
                error.set("Error", "Couldn't execute script file.");
            else
                ran = executeScriptFile(relative, content, productName, tree.folder(), context, error);
            // The tree's copy goes whatever became of the run; what was there before it stays.
            if (written)
                deleteScriptFile(tree, relative, error);
            if (!ran)
                return false;
        }
    }
    return walkEndedCleanly(nodes, error);
}

bool KWWIDataHelper::installPackage(const KWPackage* package, size_t length, std::string targetPath,
                                    KWErrorText& error, const KWInstallContext& context)
{
    using namespace KWLayout;
    if (package == nullptr || length < packageHeaderSize)
        return false;
    const int32_t kind = kw_packageField(package, packageKindOffset);
    const int32_t platform = kw_packageField(package, packagePlatformOffset);
    const std::string name = getPackageName(package, length);

    if (targetPath.empty())
    {
        if (kind == kwKindDocumentation && !name.empty() && !KWNodeIterator::isSafeRelativePath(name))
        {
            error.set("Couldn't create directory.", withReason(getRootPath(kind, platform, name), "Not a folder name"));
            return false;
        }
        targetPath = getRootPath(kind, platform, name);
        if (targetPath.empty())
        {
            error.set("Couldn't create directory.", targetPath);
            return false;
        }
    }
    // A folder that is relative or climbs with ".." could lead anywhere: it is refused.
    std::string folder;
    if (!KWInstallTree::normaliseFolder(targetPath, folder))
    {
        error.set("Couldn't create directory.", withReason(context.resolve(targetPath), "Not an absolute path without \"..\""));
        return false;
    }
    KWInstallTree tree;
    if (!tree.open(context.installRoot, folder, trustFor(context), context.resolve(folder)))
    {
        error.set("Couldn't create directory.", withReason(context.resolve(folder), tree.reason()));
        return false;
    }
    tree.setPackagePaths(nodePaths(package, length));
    const int passes[] = {kwNodePreInstallScript, kwNodeDirectory, kwNodeFile, kwNodePostInstallScript};
    for (const int pass : passes)
    {
        const bool scripts = pass == kwNodePreInstallScript || pass == kwNodePostInstallScript;
        if (!handleNodes(package, length, pass, tree, scripts ? name : std::string(), context, error))
            return false;
    }
    return true;
}
