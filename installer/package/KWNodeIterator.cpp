/*
 * Walks the nodes of a package held in memory and checks each one before handing out views into
 * its bytes. Nothing is copied, so the package bytes must outlive the iterator and its views. The
 * constructor finds the archive and checks its magic and node count; next() then steps from node
 * to node by the size each one declares. The first failure is kept in state, which next() tests
 * first, so a walk never resumes after a malformed node.
 */
#include "KWNodeIterator.h"

#include "KWPackage.h"

#include <cstring>

namespace
{
// Smallest node: header plus a one-character name and its NUL.
constexpr size_t minNodeSize = KWLayout::nodeHeaderSize + 2;
}

bool KWNodeIterator::locateArchive(const unsigned char* package, size_t length, size_t& offset)
{
    using namespace KWLayout;
    if (package == nullptr || length < packageHeaderSize)
        return false;
    const int32_t format = kw_readI32(package + packageFormatOffset);
    if (format < 2)
    {
        offset = packageHeaderSize;
    }
    else
    {
        // The offset field ends at byte 68, beyond the 52 bytes checked above.
        if (length < packageArchiveOffsetField + 4)
            return false;
        const int32_t at = kw_readI32(package + packageArchiveOffsetField);
        if (at < 0)
            return false;
        offset = static_cast<size_t>(at);
    }
    // The order matters: length - offset is unsigned and would wrap for an offset past the end.
    // With 100 bytes, offset 92 passes and 93 fails.
    return offset <= length && length - offset >= archiveHeaderSize;
}

KWNodeIterator::KWNodeIterator(const unsigned char* package, size_t length) : bytes(package), size(length)
{
    using namespace KWLayout;
    if (!locateArchive(package, length, archiveStart)
        || kw_readU32(package + archiveStart) != archiveMagic)
    {
        state = Status::badArchive;
        return;
    }
    const int32_t declared = kw_readI32(package + archiveStart + archiveCountOffset);
    position = archiveStart + archiveHeaderSize;
    if (declared <= 0)
        return;
    // Dividing keeps the test free of overflow. With 100 bytes left and 22 per smallest node, a
    // count of 5 is refused.
    if (static_cast<size_t>(declared) > (size - position) / minNodeSize)
    {
        state = Status::badNode;
        return;
    }
    nodeCount = declared;
}

bool KWNodeIterator::next(KWNodeView& node)
{
    using namespace KWLayout;
    if (state != Status::ok || visited >= nodeCount)
        return false;
    const size_t left = size - position;
    const unsigned char* p = bytes + position;
    if (left < nodeHeaderSize || kw_readU32(p) != nodeMagic)
    {
        state = Status::badNode;
        return false;
    }
    const int32_t nodeSize = kw_readI32(p + nodeSizeOffset);
    const int32_t nameLength = kw_readI32(p + nodeNameLengthOffset);
    // Negative values are ruled out before the casts to size_t, where they would turn into huge
    // sizes.
    if (nameLength < 2 || nodeSize < 0
        || static_cast<size_t>(nodeSize) < nodeHeaderSize + static_cast<size_t>(nameLength)
        || static_cast<size_t>(nodeSize) > left)
    {
        state = Status::badNode;
        return false;
    }
    const char* name = reinterpret_cast<const char*>(p + nodeHeaderSize);
    // The NUL may come before the end of the name field; content still starts after all nameLength
    // bytes.
    const void* nul = std::memchr(name, 0, static_cast<size_t>(nameLength));
    if (nul == nullptr)
    {
        state = Status::badNode;
        return false;
    }
    const std::string_view path(name, static_cast<size_t>(static_cast<const char*>(nul) - name));
    if (!isSafeRelativePath(path))
    {
        state = Status::badNode;
        return false;
    }
    node.type = kw_readI32(p + nodeTypeOffset);
    node.mode = kw_readI32(p + nodeModeOffset) & 0xFFFF;
    node.name = path;
    node.content = p + nodeHeaderSize + nameLength;
    node.contentSize = static_cast<size_t>(nodeSize) - nodeHeaderSize - static_cast<size_t>(nameLength);
    position += static_cast<size_t>(nodeSize);
    ++visited;
    return true;
}

bool KWNodeIterator::isSafeRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/')
        return false;
    size_t start = 0;
    while (true)
    {
        const size_t slash = path.find('/', start);
        // A doubled or trailing slash gives an empty part, so "a//b" and "a/" are refused.
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}
