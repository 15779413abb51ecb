#include "KWInstallTree.h"

#include "KWFd.h"
#include "KWFileHelpers.h"
#include "KWNodeIterator.h"
#include "KWReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
constexpr int dirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t installFolderMode = 0755;
constexpr mode_t newFolderMode = 0700; // until the folder's own bits are set on its descriptor
constexpr int permissionBits = 07777;
// Links followed on the way to the install folder, as the system's own limit.
constexpr int maxLinksFollowed = 40;
// A missing folder is made and looked at again this often while others race to put things there.
constexpr int raceAttempts = 3;
constexpr size_t linkTargetMax = 4096;
// Of the folders on the last path walked, the deepest ones and every this-many-th stay open:
// the next path reopens at most this many, and a tree thousands deep holds few descriptors.
constexpr size_t keptStride = 32;

const char* const ownedByAnother = "Belongs to another user";
const char* const writableByOthers = "Writable by other users";

bool trustedOwner(uid_t owner, const KWFolderTrust& trust)
{
    return owner == 0 || owner == geteuid() || (trust.user && owner == *trust.user);
}

// Why another user can write the folder, or null when nobody can: it belongs to someone else,
// or its group (other than root's) or everybody may write it. In a sticky folder of root's
// nobody can move or replace what root put there, so such a folder (/tmp) is taken as it is.
const char* othersCanWrite(const struct stat& st, const KWFolderTrust& trust)
{
    if (!trustedOwner(st.st_uid, trust))
        return ownedByAnother;
    const bool groupWrites = (st.st_mode & S_IWGRP) != 0 && st.st_gid != 0;
    const bool everybodyWrites = (st.st_mode & S_IWOTH) != 0;
    if (!groupWrites && !everybodyWrites)
        return nullptr;
    return st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0 ? nullptr : writableByOthers;
}

// The reason for a failed open of name without following a link: a link where a folder
// belongs says so.
std::string openReason(int folder, const char* name, int error)
{
    struct stat st;
    if ((error == ELOOP || error == ENOTDIR) && fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return "Is a symbolic link";
    return kw_systemReason(error);
}

// The components of a path, without empty and "." ones, in front of what is still to walk.
void prependComponents(std::string_view path, std::deque<std::string>& pending)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = slash + 1;
    }
    pending.insert(pending.begin(), parts.begin(), parts.end());
}

// The walk to the install folder: a stack of open folders from where it began.
class FolderWalk
{
public:
    FolderWalk(int start, const KWFolderTrust& folderTrust) : trust(folderTrust) { stack.push_back(start); }
    ~FolderWalk()
    {
        for (const int fd : stack)
            close(fd);
    }
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // The folder the components lead to, open; -1 when the way is refused or cannot be made.
    int run(std::deque<std::string> pending)
    {
        while (!pending.empty())
        {
            const std::string name = std::move(pending.front());
            pending.pop_front();
            if (name == "..")
            {
                // Only a system link's target can say this; it may not climb above the start.
                if (stack.size() <= 1)
                {
                    why = "A link leads above the install root";
                    return -1;
                }
                close(stack.back());
                stack.pop_back();
                continue;
            }
            if (!step(name, pending))
                return -1;
        }
        const int folder = stack.back();
        stack.pop_back();
        return folder;
    }

    const std::string& reason() const { return why; }

private:
    bool refuse(const char* text)
    {
        why = text;
        return false;
    }
    bool fail(int error)
    {
        why = kw_systemReason(error);
        return false;
    }

    bool step(const std::string& name, std::deque<std::string>& pending)
    {
        const int here = stack.back();
        bool made = false;
        for (int attempt = 0; attempt < raceAttempts; ++attempt)
        {
            struct stat st;
            if (fstatat(here, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno != ENOENT)
                    return fail(errno);
                if (mkdirat(here, name.c_str(), newFolderMode) == 0)
                    made = true;
                else if (errno != EEXIST)
                    return fail(errno);
                continue; // look at what is there now
            }
            if (S_ISLNK(st.st_mode))
                return followLink(here, name, st, pending);
            if (!S_ISDIR(st.st_mode))
                return fail(ENOTDIR);
            const int fd = openat(here, name.c_str(), dirFlags);
            if (fd < 0)
            {
                if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT)
                    continue; // it changed since it was looked at
                return fail(errno);
            }
            struct stat opened;
            bool ok = fstat(fd, &opened) == 0;
            if (ok && made && opened.st_uid == geteuid())
                ok = fchmod(fd, installFolderMode) == 0 && fstat(fd, &opened) == 0;
            if (!ok)
            {
                const int error = errno;
                close(fd);
                return fail(error);
            }
            if (const char* refused = othersCanWrite(opened, trust))
            {
                close(fd);
                return refuse(refused);
            }
            stack.push_back(fd);
            return true;
        }
        return refuse("It kept changing while it was opened");
    }

    // A link of root's in a folder of root's is a system link and is followed; any other is refused.
    bool followLink(int here, const std::string& name, const struct stat& link, std::deque<std::string>& pending)
    {
        if (link.st_uid != 0)
            return refuse("A link of another user");
        struct stat holder;
        if (fstat(here, &holder) != 0)
            return fail(errno);
        if (holder.st_uid != 0)
            return refuse("A link in a folder of another user");
        if (++linksFollowed > maxLinksFollowed)
            return fail(ELOOP);
        char target[linkTargetMax];
        const ssize_t n = readlinkat(here, name.c_str(), target, sizeof target);
        if (n < 0)
            return fail(errno);
        if (n == 0 || static_cast<size_t>(n) >= sizeof target)
            return fail(ENAMETOOLONG);
        const std::string_view text(target, static_cast<size_t>(n));
        if (text.front() == '/')
        {
            const int top = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (top < 0)
                return fail(errno);
            for (const int fd : stack)
                close(fd);
            stack.assign(1, top);
        }
        prependComponents(text, pending);
        return true;
    }

    const KWFolderTrust& trust;
    std::vector<int> stack;
    int linksFollowed = 0;
    std::string why;
};
} // namespace

KWInstallTree::~KWInstallTree()
{
    forgetFolders();
    if (rootFd >= 0)
        close(rootFd);
}

bool KWInstallTree::normaliseFolder(const std::string& folder, std::string& normalised)
{
    if (folder.empty() || folder.front() != '/')
        return false;
    std::deque<std::string> parts;
    prependComponents(folder, parts);
    std::string out;
    for (const std::string& part : parts)
    {
        if (part == "..")
            return false;
        out += '/';
        out += part;
    }
    normalised = out.empty() ? "/" : out;
    return true;
}

bool KWInstallTree::open(const std::string& installRoot, const std::string& folder, const KWFolderTrust& folderTrust,
                         const std::string& displayPath)
{
    forgetFolders();
    swept.clear();
    if (rootFd >= 0)
        close(rootFd);
    rootFd = -1;
    path = displayPath;
    trust = folderTrust;
    why.clear();
    std::string normalised;
    if (!normaliseFolder(folder, normalised))
    {
        why = "Not an absolute path without \"..\"";
        return false;
    }
    // The root itself is the caller's choice: "/" in the product, a temporary folder in tests.
    const int start = ::open(installRoot.empty() ? "/" : installRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (start < 0)
    {
        setReason(errno);
        return false;
    }
    FolderWalk walk(start, trust);
    std::deque<std::string> pending;
    prependComponents(normalised, pending);
    rootFd = walk.run(std::move(pending));
    if (rootFd < 0)
    {
        why = walk.reason();
        return false;
    }
    struct stat st;
    if (fstat(rootFd, &st) != 0)
    {
        setReason(errno);
        close(rootFd);
        rootFd = -1;
        return false;
    }
    rootDevice = st.st_dev;
    rootInode = st.st_ino;
    return true;
}

std::string KWInstallTree::fullPath(std::string_view relative) const
{
    std::string full = path;
    if (full.empty() || full.back() != '/')
        full += '/';
    full.append(relative.data(), relative.size());
    return full;
}

bool KWInstallTree::trusted(uid_t owner) const
{
    return trustedOwner(owner, trust);
}

void KWInstallTree::setReason(int error)
{
    why = kw_systemReason(error);
}

void KWInstallTree::forgetFolders()
{
    for (const Level& level : chain)
        if (level.fd >= 0)
            close(level.fd);
    chain.clear();
}

bool KWInstallTree::openFolder(int parent, const std::string& name, Level& level)
{
    ++opened;
    const int fd = openat(parent, name.c_str(), dirFlags);
    if (fd < 0)
    {
        why = openReason(parent, name.c_str(), errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0)
    {
        setReason(errno);
        close(fd);
        return false;
    }
    // Whoever owns a folder can put links into it that a script of root's would follow.
    if (!trusted(st.st_uid))
    {
        why = ownedByAnother;
        close(fd);
        return false;
    }
    level.name = name;
    level.fd = fd;
    level.device = st.st_dev;
    level.inode = st.st_ino;
    return true;
}

void KWInstallTree::keepFewFolders()
{
    const size_t depth = chain.size();
    for (size_t i = 0; i < depth; ++i)
    {
        const size_t level = i + 1;
        const bool kept = level % keptStride == 0 || level + keptStride > depth;
        if (!kept && chain[i].fd >= 0)
        {
            close(chain[i].fd);
            chain[i].fd = -1;
        }
    }
}

int KWInstallTree::openParent(std::string_view relative, std::string& leaf)
{
    if (rootFd < 0)
    {
        why = "The install folder is not open";
        return -1;
    }
    if (!KWNodeIterator::isSafeRelativePath(relative))
    {
        why = "Not a relative path inside the install folder";
        return -1;
    }
    std::vector<std::string_view> parts;
    for (size_t start = 0;;)
    {
        const size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos)
        {
            leaf.assign(relative.substr(start));
            break;
        }
        parts.push_back(relative.substr(start, slash - start));
        start = slash + 1;
    }

    // Keep what the last path shares with this one.
    size_t common = 0;
    while (common < parts.size() && common < chain.size() && chain[common].name == parts[common])
        ++common;
    while (chain.size() > common)
    {
        if (chain.back().fd >= 0)
            close(chain.back().fd);
        chain.pop_back();
    }
    // Reopen from the nearest folder still open down to where the paths part.
    size_t from = common;
    while (from > 0 && chain[from - 1].fd < 0)
        --from;
    for (size_t i = from; i < common; ++i)
    {
        const int parent = i == 0 ? rootFd : chain[i - 1].fd;
        Level level;
        if (!openFolder(parent, chain[i].name, level))
        {
            forgetFolders();
            return -1;
        }
        chain[i] = std::move(level);
    }
    for (size_t i = common; i < parts.size(); ++i)
    {
        const int parent = chain.empty() ? rootFd : chain.back().fd;
        Level level;
        if (!openFolder(parent, std::string(parts[i]), level))
        {
            keepFewFolders();
            return -1;
        }
        chain.push_back(std::move(level));
    }
    keepFewFolders();
    return chain.empty() ? rootFd : chain.back().fd;
}

KWInstallTree::FolderResult KWInstallTree::prepareFolder(std::string_view relative, int mode)
{
    std::string leaf;
    const int parent = openParent(relative, leaf);
    if (parent < 0)
        return FolderResult::cannotCreate;
    if (mkdirat(parent, leaf.c_str(), newFolderMode) != 0 && errno != EEXIST)
    {
        // Some file systems say why they cannot make it before they say that it is there.
        const int error = errno;
        struct stat st;
        if (fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
            setReason(error);
            return FolderResult::cannotCreate;
        }
    }
    ++opened;
    KWFd folder{openat(parent, leaf.c_str(), dirFlags)};
    if (folder.fd < 0)
    {
        why = openReason(parent, leaf.c_str(), errno);
        return FolderResult::cannotSetMode;
    }
    struct stat st;
    if (fstat(folder.fd, &st) != 0)
    {
        setReason(errno);
        return FolderResult::cannotSetMode;
    }
    if (!trusted(st.st_uid))
    {
        why = ownedByAnother;
        return FolderResult::cannotCreate;
    }
    if (fchmod(folder.fd, static_cast<mode_t>(mode & permissionBits)) != 0)
    {
        setReason(errno);
        return FolderResult::cannotSetMode;
    }
    return FolderResult::ready;
}

bool KWInstallTree::setFileMode(std::string_view relative, int mode)
{
    std::string leaf;
    const int parent = openParent(relative, leaf);
    if (parent < 0)
        return false;
    KWFd file{openat(parent, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0)
    {
        why = openReason(parent, leaf.c_str(), errno);
        return false;
    }
    struct stat st;
    if (fstat(file.fd, &st) != 0)
    {
        setReason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode))
    {
        why = "Not a regular file";
        return false;
    }
    // A second name means the same file lies elsewhere too, perhaps outside the tree.
    if (st.st_nlink != 1)
    {
        why = "It has other names (a hard link)";
        return false;
    }
    if (fchmod(file.fd, static_cast<mode_t>(mode & permissionBits)) != 0)
    {
        setReason(errno);
        return false;
    }
    return true;
}

void KWInstallTree::removeStaleTemporaries(int folderFd, const std::string& folderRelative, dev_t device, ino_t inode)
{
    if (!swept.insert({device, inode}).second)
        return;
    KWReplacingFile::removeStale(folderFd, [&](const std::string& name) {
        return packagePaths.count(folderRelative.empty() ? name : folderRelative + "/" + name) != 0;
    });
}

KWInstallTree::WriteResult KWInstallTree::writeFile(std::string_view relative, const unsigned char* data, size_t size,
                                                    int mode)
{
    std::string leaf;
    const int parent = openParent(relative, leaf);
    if (parent < 0)
        return WriteResult::cannotOpen;
    const std::string folderRelative(relative.size() > leaf.size() ? relative.substr(0, relative.size() - leaf.size() - 1)
                                                                   : std::string_view());
    if (chain.empty())
        removeStaleTemporaries(parent, folderRelative, rootDevice, rootInode);
    else
        removeStaleTemporaries(parent, folderRelative, chain.back().device, chain.back().inode);
    KWReplacingFile file;
    if (!file.open(parent, leaf, mode))
    {
        setReason(file.failure());
        return WriteResult::cannotOpen;
    }
    if (!file.write(data, size) || !file.commit())
    {
        setReason(file.failure());
        return WriteResult::cannotWrite;
    }
    return WriteResult::written;
}

void KWInstallTree::removeFile(std::string_view relative)
{
    std::string leaf;
    const int parent = openParent(relative, leaf);
    if (parent >= 0)
        unlinkat(parent, leaf.c_str(), 0);
}

void KWInstallTree::makeLink(std::string_view relative, const char* target)
{
    std::string leaf;
    const int parent = openParent(relative, leaf);
    if (parent >= 0)
        symlinkat(target, parent, leaf.c_str());
}
