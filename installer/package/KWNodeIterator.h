#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// One node of an archive, as the iterator hands it out. Pointers refer into the package bytes.
struct KWNodeView
{
    int32_t type = 0;
    int32_t mode = 0;
    std::string_view name; // the relative path, up to its NUL
    const unsigned char* content = nullptr;
    size_t contentSize = 0;
};

// The one walk over a package's archive. It never reads outside the package bytes: the archive
// header, every node header, name and content must lie inside them, node sizes must cover their
// header and name, names must be NUL-terminated, non-empty, relative paths without "." or ".."
// or empty components, and the node count must fit into the bytes left.
class KWNodeIterator
{
public:
    enum class Status
    {
        ok,
        badArchive, // archive header outside the package or magic not "kwar"
        badNode,    // a node that is malformed or lies outside the package
    };

    KWNodeIterator(const unsigned char* package, size_t length);

    Status status() const { return state; }
    int32_t count() const { return nodeCount; }
    size_t archiveOffset() const { return archiveStart; }

    // Hands out the next node; false at the end of the archive or on a malformed node (then
    // status() tells which).
    bool next(KWNodeView& node);

    // The package header says where the archive lies; false when that place is outside the bytes.
    static bool locateArchive(const unsigned char* package, size_t length, size_t& offset);

    // True for "a/b/c": no leading "/", no empty, "." or ".." component.
    static bool isSafeRelativePath(std::string_view path);

private:
    const unsigned char* bytes;
    size_t size;
    size_t archiveStart = 0;
    size_t position = 0;
    int32_t nodeCount = 0;
    int32_t visited = 0;
    Status state = Status::ok;
};
