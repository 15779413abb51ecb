#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Who may own the folders an install walks through: root always, and the user the install is
// for (the folder they chose may lie in their home).
struct KWFolderTrust
{
    std::optional<uid_t> user;
};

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

    // Opens folder (absolute, normalised) below the install root, walking it from the root one
    // component at a time and making missing ones with mode 0755. A link on the way is followed
    // only when it and the folder it sits in belong to root (system links); a folder that
    // another user can write is refused, a sticky folder of root's (such as /tmp) excepted.
    // displayPath is what fullPath() starts with.
    bool open(const std::string& installRoot, const std::string& folder, const KWFolderTrust& trust,
              const std::string& displayPath);
    const std::string& folder() const { return path; }
    std::string fullPath(std::string_view relative) const;

    bool exists(std::string_view relative) const;
    // Creates the directory (owner-only until setDirectoryMode gives it its bits).
    bool createDirectory(std::string_view relative) const;
    // Sets the bits of what sits at the path only when it is a directory (a link, a file, a
    // FIFO keep theirs).
    bool setDirectoryMode(std::string_view relative, int mode) const;
    // Sets the bits only of a plain file with no other name (a hard link keeps its bits).
    bool setFileMode(std::string_view relative, int mode) const;
    // Writes the bytes under a temporary name beside the target and renames it into place, so
    // an interrupted install leaves either the old file or the whole new one; the temporary an
    // interrupted install left is removed first.
    WriteResult writeFile(std::string_view relative, const unsigned char* data, size_t size, int mode) const;
    void removeFile(std::string_view relative) const;
    void makeLink(std::string_view relative, const char* target) const;
    // The folder that holds the path's last component, open; -1 on failure. The caller closes it.
    int openFolderOf(std::string_view relative) const;

    // Folder text as the install uses it: "/" between components, none empty or ".", no
    // trailing "/". False for an empty or relative folder, or one with a ".." component.
    static bool normaliseFolder(const std::string& folder, std::string& normalised);

private:
    // Opens the folder that holds the path's last component; -1 on failure.
    int openParent(std::string_view relative, std::string& leaf) const;

    int rootFd = -1;
    std::string path;
};
