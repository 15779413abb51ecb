#pragma once

#include "KWLZCodec.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Builds one package record. It refuses what the installer could not install: names that are
// absolute or have empty, "." or ".." components, duplicate names, nodes below a file, links,
// special files, and pre-install scripts below a folder (folders are made after those scripts
// have run). It also refuses a file with a name outside the trees it packs (a hard link), which
// would otherwise bring in a file from elsewhere unnoticed. Every folder a node lies in gets a
// directory node ahead of it.
class KWPackageWriter
{
public:
    struct Node
    {
        int32_t type;
        int32_t mode;
        std::string path;
        std::vector<unsigned char> content; // uncompressed
        std::string diskPath;               // when set, the content is read from this file as it is packed
        // The disk file's identity and number of names, as addTree found them.
        uint64_t diskDevice = 0;
        uint64_t diskInode = 0;
        uint64_t diskLinks = 0;
    };

    int32_t kind = 4;
    int32_t platform = 0;
    int32_t formatVersion = 1;   // below 2: layout 1; 2 or more: layout 2
    int32_t archiveOffset = 68;  // layout 2 only: where the archive starts
    int32_t version[4] = {1, 0, 0, 0};
    double level = 0.0;          // encoder level

    bool addDirectory(const std::string& path, int mode = 0755);
    bool addFile(const std::string& path, std::vector<unsigned char> content, int mode = 0644);
    bool addScript(bool postInstall, const std::string& path, const std::string& text, int mode = 0755);
    // Adds a file or a whole folder from disk under the given name, with the disk's permission
    // bits. File contents are read only while the package is built, one file at a time.
    bool addTree(const std::string& diskPath, const std::string& name);

    bool build(std::vector<unsigned char>& package, ProgressCallback progress = nullptr, void* userData = nullptr) const;
    // Writes the package into a file as it is built (replacing the file only when all went well):
    // besides one file's content the writer holds only small buffers.
    bool writeFile(const std::string& path, ProgressCallback progress = nullptr, void* userData = nullptr) const;

    // Sets the length field and the digest again, after the bytes have been edited.
    static void seal(std::vector<unsigned char>& package);

    const std::string& error() const { return lastError; }

    // Where a package is built: appended to, with fields filled in and read back at the end.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual bool write(const unsigned char* bytes, size_t size) = 0;
        virtual bool writeAt(uint64_t offset, const unsigned char* bytes, size_t size) = 0;
        virtual bool readAt(uint64_t offset, unsigned char* bytes, size_t size) const = 0;
        virtual uint64_t size() const = 0;
    };

private:
    bool add(Node node);
    bool refuse(const std::string& why) const;
    // The nodes in archive order; folders a node needs and nobody added are made in implied.
    std::vector<const Node*> ordered(std::vector<Node>& implied) const;
    bool emit(Sink& sink, ProgressCallback progress, void* userData) const;
    bool emitNode(Sink& sink, const Node& node, ProgressCallback progress, void* userData) const;
    // Refuses a disk file that has more names than the packed trees hold.
    bool noNamesOutside() const;

    std::vector<Node> nodes;
    std::unordered_map<std::string, int32_t> types; // every node's path and type
    std::set<std::string> sortedPaths;
    mutable std::string lastError;
};
