#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

// The install folder as an open directory. Every change below it walks the relative path one
// component at a time from that descriptor and never follows a link that is already in the
// tree, so nothing outside the folder is written or changed.
class KWInstallTree
{
public:
    enum class WriteResult
    {
        written,
        cannotOpen,  // the parent folder or a temporary file could not be opened
        cannotWrite, // writing, setting the mode, closing or the final rename failed
    };

    KWInstallTree() = default;
    ~KWInstallTree();
    KWInstallTree(const KWInstallTree&) = delete;
    KWInstallTree& operator=(const KWInstallTree&) = delete;

    // Opens the folder; false when it is not a directory.
    bool open(const std::string& folder);
    const std::string& folder() const { return path; }
    std::string fullPath(std::string_view relative) const;

    bool exists(std::string_view relative) const;
    // Creates the directory (owner-only until setMode gives it its bits).
    bool createDirectory(std::string_view relative) const;
    // Sets the permission bits of an existing file or directory; a link is refused.
    bool setMode(std::string_view relative, int mode) const;
    bool addExecuteBits(std::string_view relative) const;
    // Writes the bytes under a temporary name beside the target and renames it into place, so
    // an interrupted install leaves either the old file or the whole new one.
    WriteResult writeFile(std::string_view relative, const unsigned char* data, size_t size, int mode) const;
    void removeFile(std::string_view relative) const;
    void makeLink(std::string_view relative, const char* target) const;

private:
    // Opens the folder that holds the path's last component; -1 on failure.
    int openParent(std::string_view relative, std::string& leaf) const;
    // Opens the path's entry without following a link and reads its status; -1 on failure.
    int openEntry(std::string_view relative, struct stat& st) const;

    int rootFd = -1;
    std::string path;
};
