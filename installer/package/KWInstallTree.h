#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// Who may own the folders an install walks through: root always, and the user the install is
// for (the folder they chose may lie in their home).
struct KWFolderTrust
{
    std::optional<uid_t> user;
};

// The install folder as an open directory. Every change below it walks the relative path one
// component at a time from that descriptor and never follows a link that is already in the
// tree, so nothing outside the folder is written or changed. Every folder it opens must belong
// to root or the user the install is for. A failing call leaves the system's reason in reason().
class KWInstallTree
{
public:
    enum class WriteResult
    {
        written,
        cannotOpen,  // the parent folder or a temporary file could not be opened
        cannotWrite, // writing, setting the mode, closing or the final rename failed
    };
    enum class FolderResult
    {
        ready,
        cannotCreate,  // it cannot be made, its way cannot be walked, or another user owns it
        cannotSetMode, // something other than a folder is there, or its bits cannot be set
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
    const std::string& reason() const { return why; }

    // Makes the folder unless it is there, and gives it its bits through a descriptor opened as
    // a directory without following a link: a file, a hard link, a FIFO or a link planted where
    // a folder belongs keeps its own bits, and a folder of another user is refused.
    FolderResult prepareFolder(std::string_view relative, int mode);
    // Sets the bits only of a plain file with no other name (a hard link keeps its bits).
    bool setFileMode(std::string_view relative, int mode);
    // Writes the bytes under a temporary name beside the target and renames it into place, so
    // an interrupted install leaves either the old file or the whole new one. The first write
    // into a folder removes the temporaries an interrupted install left there, never a path of
    // the package (setPackagePaths).
    WriteResult writeFile(std::string_view relative, const unsigned char* data, size_t size, int mode);
    void removeFile(std::string_view relative);
    void makeLink(std::string_view relative, const char* target);

    // The relative paths of the package's own nodes, which no clean-up removes.
    void setPackagePaths(std::unordered_set<std::string> paths) { packagePaths = std::move(paths); }
    // Forgets the folders kept open on the last path walked (a script may have moved them).
    void forgetFolders();
    // Folders opened below the install folder so far: each node costs a few, however deep.
    size_t foldersOpened() const { return opened; }

    // Folder text as the install uses it: "/" between components, none empty or ".", no
    // trailing "/". False for an empty or relative folder, or one with a ".." component.
    static bool normaliseFolder(const std::string& folder, std::string& normalised);

private:
    // One folder of the last path walked; fd is -1 when it is not kept open.
    struct Level
    {
        std::string name;
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };

    // The folder that holds the path's last component, open and owned by the tree (valid until
    // the next call); -1 on failure, with the reason set.
    int openParent(std::string_view relative, std::string& leaf);
    // Opens one folder below parent without following a link and checks its owner.
    bool openFolder(int parent, const std::string& name, Level& level);
    void keepFewFolders();
    void removeStaleTemporaries(int folderFd, const std::string& folderRelative, dev_t device, ino_t inode);
    bool trusted(uid_t owner) const;
    void setReason(int error);

    int rootFd = -1;
    dev_t rootDevice = 0;
    ino_t rootInode = 0;
    std::string path;
    KWFolderTrust trust;
    std::vector<Level> chain;
    std::set<std::pair<dev_t, ino_t>> swept;
    std::unordered_set<std::string> packagePaths;
    std::string why;
    size_t opened = 0;
};
