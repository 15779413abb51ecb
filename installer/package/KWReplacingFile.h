#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The one way the library replaces a file: the bytes go to a temporary beside the target, which
// is renamed into place on commit, so a reader, a kill or a full disk leaves either the old file
// or the whole new one. The temporary's name depends only on the target's, so a write removes
// the temporary that an interrupted write of the same file left behind.
class KWReplacingFile
{
public:
    KWReplacingFile() = default;
    // Removes the temporary unless it was committed.
    ~KWReplacingFile();
    KWReplacingFile(const KWReplacingFile&) = delete;
    KWReplacingFile& operator=(const KWReplacingFile&) = delete;

    // Starts the temporary of leaf inside the open folder folderFd, which must stay open until
    // commit. The temporary is never reached through a link. With a mode the file stays
    // owner-only until commit gives it those bits; without one it gets what a new file gets
    // under the process's creation mask.
    bool open(int folderFd, const std::string& leaf, std::optional<int> mode);
    // The same for a path, whose folder is opened as named (a build output the user chose).
    bool open(const std::string& path, std::optional<int> mode);

    bool write(const void* data, size_t size);
    // Overwrites bytes already written, and reads them back (for fields known only at the end).
    bool writeAt(uint64_t offset, const void* data, size_t size);
    bool readAt(uint64_t offset, void* data, size_t size) const;
    uint64_t size() const { return written; }

    // Sets the mode given to open, closes the file and renames it over the target. False, with
    // the temporary removed, on any failure since open.
    bool commit();
    void abandon();

    static std::string temporaryName(const std::string& leaf);

private:
    int folder = -1;
    bool ownsFolder = false;
    int fd = -1;
    bool failed = false;
    uint64_t written = 0;
    std::optional<int> finalMode;
    std::string target;
    std::string temporary;
};
