#include "KWWIDataHelper.h"

#include "KWCrypto.h"
#include "KWData.h"
#include "KWFileHelpers.h"
#include "KWInstallTree.h"
#include "KWLZCodec.h"
#include "KWNodeIterator.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{
const char* const notAPackage = "This is not a valid qdpackage file.";

const char* const aaxSignature = "Contents/__Pace_Eden.bundle/Contents/Resources/Signatures/codesign.dsig";
constexpr size_t aaxSignatureTail = 63;
const char* const aaxOlderPlace = "/Resources/__Pace_Eden/Signatures/codesign.dsig";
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

std::string environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string(fallback);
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
    if (package == nullptr || length < minPackageSize)
        return false;
    const unsigned char* bytes = kw_bytes(package);
    if (kw_readU32(bytes + packageMagicOffset) != packageMagic)
    {
        error.set("Invalid Package", notAPackage);
        return false;
    }
    if (static_cast<int64_t>(kw_readI32(bytes + packageLengthOffset)) != static_cast<int64_t>(length))
    {
        error.set("File corrupted.", "Filesize mismatch.");
        return false;
    }
    md5Context md5;
    KWCrypto::md5(reinterpret_cast<const char*>(bytes + packageDigestedFrom), length - packageDigestedFrom, &md5);
    if (std::memcmp(md5.digest, bytes + packageDigestOffset, 16) != 0)
    {
        error.set("File corrupted.", "Installer was corrupted.");
        return false;
    }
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
    for (int i = 0; i < 4; ++i)
        info.version[i] = kw_packageField(package, packageVersionOffset + 4 * static_cast<size_t>(i));
    info.name = getPackageName(package, length);
    info.valid = true;
    return info;
}

std::string KWWIDataHelper::getRootPath(int kind, int /*platform*/, std::string name)
{
    switch (kind)
    {
    case kwKindBrandFolder: return "/Library/Application Support/Ostrevan/Plugins";
    case kwKindAudioUnit: return "/Library/Audio/Plug-Ins/Components";
    case kwKindAAX: return "/Library/Application Support/Avid/Audio/Plug-Ins";
    case kwKindVST2: return "/Library/Audio/Plug-Ins/VST/Ostrevan";
    case kwKindVST3: return "/Library/Audio/Plug-Ins/VST3";
    case kwKindWPAPI: return "/Library/Audio/Plug-Ins/WPAPI";
    case kwKindDocumentation: return name.empty() ? "/Applications/Ostrevan" : "/Applications/Ostrevan/" + name;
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
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && !kw_exists(part))
            kw_mkdir(part.c_str(), mode);
    }
    kw_mkdir(path.c_str(), mode);
    return kw_exists(path);
}

bool KWWIDataHelper::executeScriptFile(const KWInstallTree& tree, const std::string& relativePath,
                                       const std::string& productName, const KWInstallContext& context,
                                       KWErrorText& error)
{
    if (!tree.addExecuteBits(relativePath))
        return false;
    const std::string script = tree.fullPath(relativePath);
    const std::string user = context.userName ? *context.userName : environmentOr("USER", "root");
    const std::string home = context.homeDir ? *context.homeDir : environmentOr("HOME", "");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("sh"));
    argv.push_back(const_cast<char*>(script.c_str()));
    argv.push_back(const_cast<char*>(user.c_str()));
    if (!productName.empty())
        argv.push_back(const_cast<char*>(productName.c_str()));
    argv.push_back(const_cast<char*>(home.c_str()));
    argv.push_back(nullptr);

    pid_t child = -1;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
    {
        error.set("Error", "No command processor available");
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}

bool KWWIDataHelper::deleteScriptFile(const KWInstallTree& tree, const std::string& relativePath, KWErrorText&)
{
    tree.removeFile(relativePath);
    return true;
}

bool KWWIDataHelper::handleNodes(const KWPackage* package, size_t length, int pass, const KWInstallTree& tree,
                                 const std::string& productName, const KWInstallContext& context, KWErrorText& error)
{
    if (package == nullptr)
        return false;
    KWNodeIterator nodes(kw_bytes(package), length);
    KWNodeView node;
    KWLZCodec codec;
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
        bool modeSet = false;

        if (node.type == kwNodeFile || node.type == kwNodePreInstallScript || node.type == kwNodePostInstallScript)
        {
            KWData packed;
            if (node.contentSize > 0)
            {
                packed.alloc(node.contentSize, false);
                std::memcpy(packed.getPtr(), node.content, node.contentSize);
            }
            KWData content;
            const bool decoded = codec.decode(&packed, &content);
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
                switch (tree.writeFile(relative, content.getPtr(), content.getSize(), node.mode))
                {
                case KWInstallTree::WriteResult::written: modeSet = true; break;
                case KWInstallTree::WriteResult::cannotOpen:
                    if (!tolerated)
                    {
                        error.set("Couldn't set file attributes", path);
                        return false;
                    }
                    modeSet = true;
                    break;
                case KWInstallTree::WriteResult::cannotWrite:
                    error.set("Couldn't write file.", path);
                    return false;
                }
            }
        }
        else if (node.type == kwNodeDirectory)
        {
            if (!tree.exists(relative) && !tree.createDirectory(relative))
            {
                error.set("Couldn't create directory.", path);
                return false;
            }
        }
        else
        {
            continue;
        }

        if (!modeSet && !tree.setMode(relative, node.mode) && !tolerated)
        {
            error.set("Couldn't set file attributes", path);
            return false;
        }

        if (node.type == kwNodePreInstallScript || node.type == kwNodePostInstallScript)
        {
            if (!executeScriptFile(tree, relative, productName, context, error))
            {
                error.set("Error", "Couldn't execute script file.");
                return false;
            }
            if (!deleteScriptFile(tree, relative, error))
            {
                error.set("Error", "Couldn't delete script file.");
                return false;
            }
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
            error.set("Couldn't create directory.", getRootPath(kind, platform, name));
            return false;
        }
        targetPath = getRootPath(kind, platform, name);
        if (targetPath.empty())
        {
            error.set("Couldn't create directory.", targetPath);
            return false;
        }
    }
    const std::string folder = context.resolve(targetPath);
    KWInstallTree tree;
    if (!mkdirRecursive(folder, 0755) || !tree.open(folder))
    {
        error.set("Couldn't create directory.", folder);
        return false;
    }
    const int passes[4] = {kwNodePreInstallScript, kwNodeDirectory, kwNodeFile, kwNodePostInstallScript};
    for (const int pass : passes)
    {
        const bool scripts = pass == kwNodePreInstallScript || pass == kwNodePostInstallScript;
        if (!handleNodes(package, length, pass, tree, scripts ? name : std::string(), context, error))
            return false;
    }
    return true;
}
