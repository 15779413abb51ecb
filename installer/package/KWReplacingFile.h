#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The one way the library replaces a file: the bytes go to a temporary beside the target, which
// is renamed into place on commit, so a reader, a kill or a full disk leaves either the old file
// or the whole new one. The temporary's name carries 16 random hexadecimal digits
// (".NAME.<digits>.qdpart") and is made with O_EXCL, so nobody can guess it or put anything there
// first; nothing that already exists is ever removed or reused.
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
    // The errno of the first failure since open; 0 when nothing failed.
    int failure() const { return lastError; }

    // A fresh temporary name for leaf, as open makes them; empty when the random source fails.
    static std::string temporaryName(const std::string& leaf);
    // True for a name of the form only temporaries have.
    static bool isTemporaryName(std::string_view name);
    // Removes from the open folder what an interrupted write of this process's user left: regular
    // files with a temporary's name that belong to that user, have no other name and that keep
    // (given the name) does not claim.
    static void removeStale(int folderFd, const std::function<bool(const std::string&)>& keep);

private:
    bool fail(int error);

    int folder = -1;
    bool ownsFolder = false;
    int fd = -1;
    bool failed = false;
    int lastError = 0;
    uint64_t written = 0;
    std::optional<int> finalMode;
    std::string target;
    std::string temporary;
};
