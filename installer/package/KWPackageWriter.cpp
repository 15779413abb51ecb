#include "KWPackageWriter.h"

#include "KWByteOrder.h"
#include "KWCrypto.h"
#include "KWData.h"
#include "KWNodeContent.h"
#include "KWNodeIterator.h"
#include "KWPackage.h"

#include "KWReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t maxNameLength = 4096;
constexpr int modeBits = 0xFFFF; // a node keeps the low 16 bits of its mode
constexpr int permissionBits = 07777;
constexpr int32_t defaultFolderMode = 0755;
constexpr size_t versionCount = 4;
// Bounds the buffer for the digest pass to 1 MiB, whatever the package size.
constexpr size_t digestPiece = 1 << 20;

// The folders a path lies in, nearest first.
template <typename Visit>
void forEachFolderAbove(const std::string& path, Visit visit)
{
    for (size_t slash = path.rfind('/'); slash != std::string::npos;
         slash = slash == 0 ? std::string::npos : path.rfind('/', slash - 1))
        if (!visit(path.substr(0, slash)))
            return;
}

void putU32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    kw_writeU32(out.data() + at, v);
}
} // namespace

// The constant false lets callers write "return refuse(...)" or "step() || refuse(...)". Success
// does not clear lastError, so the text is meaningful only after a call that returned false.
bool KWPackageWriter::refuse(const std::string& why) const
{
    lastError = why;
    return false;
}

bool KWPackageWriter::add(Node node)
{
    if (node.path.find('\0') != std::string::npos || !KWNodeIterator::isSafeRelativePath(node.path))
        return refuse("not a relative name without empty, \".\" or \"..\" parts: " + node.path);
    if (node.path.size() > maxNameLength)
        return refuse("name too long: " + node.path);
    if (node.type == kwNodePreInstallScript && node.path.find('/') != std::string::npos)
        return refuse("a pre-install script must lie in the install folder itself: " + node.path);
    if (types.count(node.path) != 0)
        return refuse("name used twice: " + node.path);
    // No node lies below a file, so the nearest folder that is a node ends the search upwards.
    bool belowFile = false;
    forEachFolderAbove(node.path, [&](const std::string& folder) {
        const auto above = types.find(folder);
        if (above == types.end())
            return true;
        belowFile = above->second != kwNodeDirectory;
        return false;
    });
    if (belowFile)
        return refuse("node below a file: " + node.path);
    if (node.type != kwNodeDirectory)
    {
        const std::string inside = node.path + "/";
        const auto next = sortedPaths.lower_bound(inside);
        if (next != sortedPaths.end() && next->compare(0, inside.size(), inside) == 0)
            return refuse("file above other nodes: " + node.path);
    }
    types.emplace(node.path, node.type);
    sortedPaths.insert(node.path);
    nodes.push_back(std::move(node));
    return true;
}

bool KWPackageWriter::addDirectory(const std::string& path, int mode)
{
    return add({kwNodeDirectory, mode & modeBits, path, {}, {}});
}

bool KWPackageWriter::addFile(const std::string& path, std::vector<unsigned char> content, int mode)
{
    return add({kwNodeFile, mode & modeBits, path, std::move(content), {}});
}

bool KWPackageWriter::addScript(bool postInstall, const std::string& path, const std::string& text, int mode)
{
    return add({postInstall ? kwNodePostInstallScript : kwNodePreInstallScript, mode & modeBits, path,
                std::vector<unsigned char>(text.begin(), text.end()), {}});
}

bool KWPackageWriter::addTree(const std::string& diskPath, const std::string& name)
{
    struct stat st;
    if (lstat(diskPath.c_str(), &st) != 0)
        return refuse("cannot read " + diskPath);
    if (S_ISLNK(st.st_mode))
        return refuse("links cannot be packed: " + diskPath);
    const int mode = static_cast<int>(st.st_mode & permissionBits);
    if (S_ISREG(st.st_mode))
    {
        if (access(diskPath.c_str(), R_OK) != 0)
            return refuse("cannot read " + diskPath);
        return add({kwNodeFile, mode, name, {}, diskPath, static_cast<uint64_t>(st.st_dev),
                    static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_nlink)});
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

std::vector<const KWPackageWriter::Node*> KWPackageWriter::ordered(std::vector<Node>& implied) const
{
    std::unordered_map<std::string, const Node*> folders;
    for (const Node& node : nodes)
        if (node.type == kwNodeDirectory)
            folders[node.path] = &node;
    // Every implied folder is made before any pointer to it is taken. A folder already known
    // has had the folders above it looked at.
    std::set<std::string> missing;
    for (const Node& node : nodes)
        forEachFolderAbove(node.path, [&](const std::string& folder) {
            return folders.count(folder) == 0 && missing.insert(folder).second;
        });
    implied.clear();
    implied.reserve(missing.size());
    for (const std::string& folder : missing)
    {
        implied.push_back(Node{kwNodeDirectory, defaultFolderMode, folder, {}, {}});
        folders[folder] = &implied.back();
    }

    std::vector<const Node*> out;
    std::unordered_set<std::string> placed;
    std::vector<std::string> unplaced;
    for (const Node& node : nodes)
    {
        unplaced.clear();
        forEachFolderAbove(node.path, [&](const std::string& folder) {
            if (placed.count(folder) != 0)
                return false;
            unplaced.push_back(folder);
            return true;
        });
        for (auto folder = unplaced.rbegin(); folder != unplaced.rend(); ++folder)
        {
            out.push_back(folders.at(*folder));
            placed.insert(*folder);
        }
        if (placed.insert(node.path).second)
            out.push_back(&node);
    }
    return out;
}

namespace
{
// The package in memory.
class VectorSink : public KWPackageWriter::Sink
{
public:
    bool write(const unsigned char* bytes, size_t size) override
    {
        out.insert(out.end(), bytes, bytes + size);
        return true;
    }
    bool writeAt(uint64_t offset, const unsigned char* bytes, size_t size) override
    {
        // Comparing size with the remaining bytes avoids a sum that could overflow. Only bytes
        // already appended can be overwritten; the vector does not grow here.
        if (offset > out.size() || size > out.size() - offset)
            return false;
        std::memcpy(out.data() + offset, bytes, size);
        return true;
    }
    bool readAt(uint64_t offset, unsigned char* bytes, size_t size) const override
    {
        if (offset > out.size() || size > out.size() - offset)
            return false;
        std::memcpy(bytes, out.data() + offset, size);
        return true;
    }
    uint64_t size() const override { return out.size(); }

    std::vector<unsigned char> out;
};

// The package streamed into the file it replaces.
class FileSink : public KWPackageWriter::Sink
{
public:
    explicit FileSink(KWReplacingFile& target) : file(target) {}
    bool write(const unsigned char* bytes, size_t size) override { return file.write(bytes, size); }
    bool writeAt(uint64_t offset, const unsigned char* bytes, size_t size) override
    {
        return file.writeAt(offset, bytes, size);
    }
    bool readAt(uint64_t offset, unsigned char* bytes, size_t size) const override
    {
        return file.readAt(offset, bytes, size);
    }
    uint64_t size() const override { return file.size(); }

private:
    KWReplacingFile& file;
};

bool putU32At(KWPackageWriter::Sink& sink, uint64_t at, uint32_t value)
{
    unsigned char field[4];
    kw_writeU32(field, value);
    return sink.writeAt(at, field, sizeof field);
}

// A file's whole content, read through a descriptor that did not follow a link.
bool readContent(const std::string& path, std::vector<unsigned char>& content)
{
    // The path may have changed since addTree() looked at it, so the type is checked again on the
    // open descriptor. O_NONBLOCK keeps the open from waiting if a FIFO now stands there.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok)
    {
        content.resize(static_cast<size_t>(st.st_size));
        for (size_t done = 0; ok && done < content.size();)
        {
            const ssize_t n = read(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A read of 0 bytes means the file ended before the size fstat gave. That counts as a
            // failure, as the rest of the buffer would otherwise be packed as zeros.
            ok = n > 0;
            if (ok)
                done += static_cast<size_t>(n);
        }
    }
    close(fd);
    return ok;
}

// Carries the sink into the encoder's callback and the reason for a stop back out: encodeTo()
// answers only true or false, and tooLarge lets emitNode() choose the right message.
struct StreamTarget
{
    KWPackageWriter::Sink* sink;
    bool tooLarge;
};
} // namespace

bool KWPackageWriter::emitNode(Sink& sink, const Node& node, ProgressCallback progress, void* userData) const
{
    using namespace KWLayout;
    const uint64_t at = sink.size();
    const size_t nameField = node.path.size() + 1;
    std::vector<unsigned char> head(nodeHeaderSize + nameField, 0);
    kw_writeU32(head.data(), nodeMagic);
    kw_writeU32(head.data() + nodeTypeOffset, static_cast<uint32_t>(node.type));
    kw_writeU32(head.data() + nodeModeOffset, static_cast<uint32_t>(node.mode));
    kw_writeU32(head.data() + nodeNameLengthOffset, static_cast<uint32_t>(nameField));
    std::memcpy(head.data() + nodeHeaderSize, node.path.data(), node.path.size());
    if (!sink.write(head.data(), head.size()))
        return refuse("cannot write the package");

    if (node.type != kwNodeDirectory)
    {
        std::vector<unsigned char> fromDisk;
        if (!node.diskPath.empty() && !readContent(node.diskPath, fromDisk))
            return refuse("cannot read " + node.diskPath);
        const std::vector<unsigned char>& content = node.diskPath.empty() ? node.content : fromDisk;
        StreamTarget target{&sink, false};
        auto toSink = [](void* data, const unsigned char* bytes, size_t size) {
            auto* t = static_cast<StreamTarget*>(data);
            t->tooLarge = t->tooLarge || t->sink->size() + size > static_cast<uint64_t>(INT32_MAX);
            return !t->tooLarge && t->sink->write(bytes, size);
        };
        if (!KWNodeContent::pack(content.data(), content.size(), toSink, &target, progress, userData, level))
            return refuse(target.tooLarge ? "package too large" : "cannot compress " + node.path);
    }
    const uint64_t nodeSize = sink.size() - at;
    if (sink.size() > static_cast<uint64_t>(INT32_MAX))
        return refuse("package too large");
    return putU32At(sink, at + nodeSizeOffset, static_cast<uint32_t>(nodeSize)) || refuse("cannot write the package");
}

bool KWPackageWriter::noNamesOutside() const
{
    std::map<std::pair<uint64_t, uint64_t>, uint64_t> namesPacked;
    for (const Node& node : nodes)
        if (!node.diskPath.empty())
            ++namesPacked[{node.diskDevice, node.diskInode}];
    for (const Node& node : nodes)
        if (!node.diskPath.empty() && namesPacked[{node.diskDevice, node.diskInode}] < node.diskLinks)
            return refuse("hard links to files outside the tree cannot be packed: " + node.diskPath);
    return true;
}

bool KWPackageWriter::emit(Sink& sink, ProgressCallback progress, void* userData) const
{
    using namespace KWLayout;
    if (!noNamesOutside())
        return false;
    const bool layout2 = formatVersion >= 2;
    const size_t archiveAt = layout2 ? static_cast<size_t>(archiveOffset) : packageHeaderSize;
    if (layout2 && (archiveOffset < static_cast<int32_t>(packageLayout2HeaderSize)))
        return refuse("the archive must follow the header");
    std::vector<Node> implied;
    const std::vector<const Node*> order = ordered(implied);
    if (order.size() > static_cast<size_t>(INT32_MAX))
        return refuse("too many nodes");

    std::vector<unsigned char> head(archiveAt + archiveHeaderSize, 0);
    kw_writeU32(head.data() + packageMagicOffset, packageMagic);
    kw_writeU32(head.data() + packageFormatOffset, static_cast<uint32_t>(formatVersion));
    kw_writeU32(head.data() + packageKindOffset, static_cast<uint32_t>(kind));
    kw_writeU32(head.data() + packagePlatformOffset, static_cast<uint32_t>(platform));
    for (size_t i = 0; i < versionCount; ++i)
        kw_writeU32(head.data() + packageVersionOffset + 4 * i, static_cast<uint32_t>(version[i]));
    if (layout2)
        kw_writeU32(head.data() + packageArchiveOffsetField, static_cast<uint32_t>(archiveOffset));
    kw_writeU32(head.data() + archiveAt, archiveMagic);
    kw_writeU32(head.data() + archiveAt + archiveCountOffset, static_cast<uint32_t>(order.size()));
    if (!sink.write(head.data(), head.size()))
        return refuse("cannot write the package");

    for (const Node* node : order)
        if (!emitNode(sink, *node, progress, userData))
            return false;
    // The verifier takes nothing shorter as a package; the padding is not interpreted.
    if (sink.size() < minPackageSize)
    {
        const std::vector<unsigned char> padding(minPackageSize - static_cast<size_t>(sink.size()), 0);
        if (!sink.write(padding.data(), padding.size()))
            return refuse("cannot write the package");
    }

    // The length, then the digest over everything behind it, read back piece by piece.
    const uint64_t total = sink.size();
    if (!putU32At(sink, packageLengthOffset, static_cast<uint32_t>(total)))
        return refuse("cannot write the package");
    md5Context md5;
    KWCrypto::md5Init(&md5);
    std::vector<unsigned char> piece(digestPiece);
    for (uint64_t at = packageDigestedFrom; at < total;)
    {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), total - at));
        if (!sink.readAt(at, piece.data(), n))
            return refuse("cannot read the package back");
        KWCrypto::md5Update(&md5, piece.data(), n);
        at += n;
    }
    KWCrypto::md5Final(&md5);
    return sink.writeAt(packageDigestOffset, md5.digest, sizeof md5.digest) || refuse("cannot write the package");
}

// The caller's vector is replaced only on success and keeps its old content after a failure.
bool KWPackageWriter::build(std::vector<unsigned char>& package, ProgressCallback progress, void* userData) const
{
    VectorSink sink;
    if (!emit(sink, progress, userData))
        return false;
    package = std::move(sink.out);
    return true;
}

// When emit() fails, the destructor of file removes the temporary and the existing file at path
// stays as it was.
bool KWPackageWriter::writeFile(const std::string& path, ProgressCallback progress, void* userData) const
{
    KWReplacingFile file;
    if (!file.open(path, std::nullopt))
        return refuse("cannot write " + path);
    FileSink sink(file);
    if (!emit(sink, progress, userData))
        return false;
    return file.commit() || refuse("cannot write " + path);
}

// Repeats the last two steps of emit() in the same order, length before digest. Node sizes and the
// node count are not recomputed, and a buffer shorter than the 52-byte header is left untouched.
void KWPackageWriter::seal(std::vector<unsigned char>& package)
{
    using namespace KWLayout;
    if (package.size() < packageHeaderSize)
        return;
    putU32(package, packageLengthOffset, static_cast<uint32_t>(package.size()));
    md5Context md5;
    KWCrypto::md5(reinterpret_cast<const char*>(package.data() + packageDigestedFrom),
                  package.size() - packageDigestedFrom, &md5);
    std::memcpy(package.data() + packageDigestOffset, md5.digest, sizeof md5.digest);
}
