#include "KWPackageWriter.h"

#include "KWByteOrder.h"
#include "KWCrypto.h"
#include "KWData.h"
#include "KWNodeIterator.h"
#include "KWPackage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sys/stat.h>

namespace
{
bool isBelow(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

void putU32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    kw_writeU32(out.data() + at, v);
}
} // namespace

bool KWPackageWriter::refuse(const std::string& why)
{
    lastError = why;
    return false;
}

bool KWPackageWriter::add(Node node)
{
    if (node.path.find('\0') != std::string::npos || !KWNodeIterator::isSafeRelativePath(node.path))
        return refuse("not a relative name without empty, \".\" or \"..\" parts: " + node.path);
    if (node.path.size() > 4096)
        return refuse("name too long: " + node.path);
    if (node.type == kwNodePreInstallScript && node.path.find('/') != std::string::npos)
        return refuse("a pre-install script must lie in the install folder itself: " + node.path);
    for (const Node& other : nodes)
    {
        if (other.path == node.path)
            return refuse("name used twice: " + node.path);
        if (other.type != kwNodeDirectory && isBelow(node.path, other.path))
            return refuse("node below a file: " + node.path);
        if (node.type != kwNodeDirectory && isBelow(other.path, node.path))
            return refuse("file above other nodes: " + node.path);
    }
    nodes.push_back(std::move(node));
    return true;
}

bool KWPackageWriter::addDirectory(const std::string& path, int mode)
{
    return add({kwNodeDirectory, mode & 0xFFFF, path, {}});
}

bool KWPackageWriter::addFile(const std::string& path, std::vector<unsigned char> content, int mode)
{
    return add({kwNodeFile, mode & 0xFFFF, path, std::move(content)});
}

bool KWPackageWriter::addScript(bool postInstall, const std::string& path, const std::string& text, int mode)
{
    return add({postInstall ? kwNodePostInstallScript : kwNodePreInstallScript, mode & 0xFFFF, path,
                std::vector<unsigned char>(text.begin(), text.end())});
}

bool KWPackageWriter::addTree(const std::string& diskPath, const std::string& name)
{
    struct stat st;
    if (lstat(diskPath.c_str(), &st) != 0)
        return refuse("cannot read " + diskPath);
    if (S_ISLNK(st.st_mode))
        return refuse("links cannot be packed: " + diskPath);
    const int mode = static_cast<int>(st.st_mode & 07777);
    if (S_ISREG(st.st_mode))
    {
        std::ifstream in(diskPath, std::ios::binary);
        std::vector<unsigned char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            return refuse("cannot read " + diskPath);
        return addFile(name, std::move(content), mode);
    }
    if (!S_ISDIR(st.st_mode))
        return refuse("special files cannot be packed: " + diskPath);
    if (!addDirectory(name, mode))
        return false;
    DIR* dir = opendir(diskPath.c_str());
    if (dir == nullptr)
        return refuse("cannot read " + diskPath);
    std::vector<std::string> entries;
    while (const dirent* entry = readdir(dir))
    {
        const std::string child = entry->d_name;
        if (child != "." && child != "..")
            entries.push_back(child);
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end());
    for (const std::string& child : entries)
        if (!addTree(diskPath + "/" + child, name + "/" + child))
            return false;
    return true;
}

std::vector<KWPackageWriter::Node> KWPackageWriter::orderedNodes() const
{
    std::map<std::string, const Node*> folders;
    for (const Node& node : nodes)
        if (node.type == kwNodeDirectory)
            folders[node.path] = &node;
    std::vector<Node> ordered;
    std::set<std::string> placed;
    for (const Node& node : nodes)
    {
        for (size_t slash = node.path.find('/'); slash != std::string::npos; slash = node.path.find('/', slash + 1))
        {
            const std::string folder = node.path.substr(0, slash);
            if (!placed.insert(folder).second)
                continue;
            const auto known = folders.find(folder);
            ordered.push_back(known != folders.end() ? *known->second : Node{kwNodeDirectory, 0755, folder, {}});
        }
        if (placed.insert(node.path).second)
            ordered.push_back(node);
    }
    return ordered;
}

bool KWPackageWriter::build(std::vector<unsigned char>& package, ProgressCallback progress, void* userData) const
{
    using namespace KWLayout;
    const bool layout2 = formatVersion >= 2;
    const size_t archiveAt = layout2 ? static_cast<size_t>(archiveOffset) : packageHeaderSize;
    if (layout2 && (archiveOffset < static_cast<int32_t>(packageLayout2HeaderSize)))
    {
        lastError = "the archive must follow the header";
        return false;
    }
    const std::vector<Node> ordered = orderedNodes();
    if (ordered.size() > static_cast<size_t>(INT32_MAX))
    {
        lastError = "too many nodes";
        return false;
    }

    std::vector<unsigned char> out(archiveAt + archiveHeaderSize, 0);
    putU32(out, packageMagicOffset, packageMagic);
    putU32(out, packageFormatOffset, static_cast<uint32_t>(formatVersion));
    putU32(out, packageKindOffset, static_cast<uint32_t>(kind));
    putU32(out, packagePlatformOffset, static_cast<uint32_t>(platform));
    for (int i = 0; i < 4; ++i)
        putU32(out, packageVersionOffset + 4 * static_cast<size_t>(i), static_cast<uint32_t>(version[i]));
    if (layout2)
        putU32(out, packageArchiveOffsetField, static_cast<uint32_t>(archiveOffset));
    putU32(out, archiveAt, archiveMagic);
    putU32(out, archiveAt + archiveCountOffset, static_cast<uint32_t>(ordered.size()));

    KWLZCodec codec;
    for (const Node& node : ordered)
    {
        KWData packed;
        if (node.type != kwNodeDirectory)
        {
            KWData plain;
            if (!node.content.empty())
            {
                plain.alloc(node.content.size(), false);
                std::memcpy(plain.getPtr(), node.content.data(), node.content.size());
            }
            if (!codec.encode(&plain, &packed, progress, userData, level))
            {
                lastError = "cannot compress " + node.path;
                return false;
            }
        }
        const size_t nameField = node.path.size() + 1;
        const size_t nodeSize = nodeHeaderSize + nameField + packed.getSize();
        if (nodeSize > static_cast<size_t>(INT32_MAX) || out.size() + nodeSize > static_cast<size_t>(INT32_MAX))
        {
            lastError = "package too large";
            return false;
        }
        const size_t at = out.size();
        out.resize(at + nodeSize, 0);
        putU32(out, at, nodeMagic);
        putU32(out, at + nodeSizeOffset, static_cast<uint32_t>(nodeSize));
        putU32(out, at + nodeTypeOffset, static_cast<uint32_t>(node.type));
        putU32(out, at + nodeModeOffset, static_cast<uint32_t>(node.mode));
        putU32(out, at + nodeNameLengthOffset, static_cast<uint32_t>(nameField));
        std::memcpy(out.data() + at + nodeHeaderSize, node.path.data(), node.path.size());
        if (packed.getSize() > 0)
            std::memcpy(out.data() + at + nodeHeaderSize + nameField, packed.getPtr(), packed.getSize());
    }
    // The verifier takes nothing shorter as a package; the padding is not interpreted.
    if (out.size() < minPackageSize)
        out.resize(minPackageSize, 0);
    seal(out);
    package = std::move(out);
    return true;
}

void KWPackageWriter::seal(std::vector<unsigned char>& package)
{
    using namespace KWLayout;
    if (package.size() < packageHeaderSize)
        return;
    putU32(package, packageLengthOffset, static_cast<uint32_t>(package.size()));
    md5Context md5;
    KWCrypto::md5(reinterpret_cast<const char*>(package.data() + packageDigestedFrom),
                  package.size() - packageDigestedFrom, &md5);
    std::memcpy(package.data() + packageDigestOffset, md5.digest, 16);
}
