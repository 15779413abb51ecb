#include "KWInstallTree.h"

#include "KWFd.h"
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

bool trustedOwner(uid_t owner, const KWFolderTrust& trust)
{
    return owner == 0 || (trust.user && owner == *trust.user);
}

// Another user can write the folder: it belongs to someone else, or its group (other than
// root's) or everybody may write it. In a sticky folder of root's nobody can move or replace
// what root put there, so such a folder (/tmp) is taken as it is.
bool othersCanWrite(const struct stat& st, const KWFolderTrust& trust)
{
    if (!trustedOwner(st.st_uid, trust))
        return true;
    const bool groupWrites = (st.st_mode & S_IWGRP) != 0 && st.st_gid != 0;
    const bool everybodyWrites = (st.st_mode & S_IWOTH) != 0;
    if (!groupWrites && !everybodyWrites)
        return false;
    return !(st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0);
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
    FolderWalk(int start, const KWFolderTrust& trust) : trust(trust) { stack.push_back(start); }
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
                    return -1;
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

private:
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
                    return false;
                if (mkdirat(here, name.c_str(), newFolderMode) == 0)
                    made = true;
                else if (errno != EEXIST)
                    return false;
                continue; // look at what is there now
            }
            if (S_ISLNK(st.st_mode))
                return followLink(here, name, st, pending);
            if (!S_ISDIR(st.st_mode))
                return false;
            const int fd = openat(here, name.c_str(), dirFlags);
            if (fd < 0)
            {
                if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT)
                    continue; // it changed since it was looked at
                return false;
            }
            struct stat opened;
            if (fstat(fd, &opened) != 0
                || (made && opened.st_uid == geteuid() && fchmod(fd, installFolderMode) != 0)
                || (made && fstat(fd, &opened) != 0) || othersCanWrite(opened, trust))
            {
                close(fd);
                return false;
            }
            stack.push_back(fd);
            return true;
        }
        return false;
    }

    // A link of root's in a folder of root's is a system link and is followed; any other is refused.
    bool followLink(int here, const std::string& name, const struct stat& link, std::deque<std::string>& pending)
    {
        struct stat holder;
        if (link.st_uid != 0 || fstat(here, &holder) != 0 || holder.st_uid != 0 || ++linksFollowed > maxLinksFollowed)
            return false;
        char target[linkTargetMax];
        const ssize_t n = readlinkat(here, name.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof target)
            return false;
        const std::string_view text(target, static_cast<size_t>(n));
        if (text.front() == '/')
        {
            const int top = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (top < 0)
                return false;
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
};
} // namespace

KWInstallTree::~KWInstallTree()
{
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

bool KWInstallTree::open(const std::string& installRoot, const std::string& folder, const KWFolderTrust& trust,
                         const std::string& displayPath)
{
    if (rootFd >= 0)
        close(rootFd);
    rootFd = -1;
    path = displayPath;
    std::string normalised;
    if (!normaliseFolder(folder, normalised))
        return false;
    // The root itself is the caller's choice: "/" in the product, a temporary folder in tests.
    const int start = ::open(installRoot.empty() ? "/" : installRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (start < 0)
        return false;
    FolderWalk walk(start, trust);
    std::deque<std::string> pending;
    prependComponents(normalised, pending);
    rootFd = walk.run(std::move(pending));
    return rootFd >= 0;
}

std::string KWInstallTree::fullPath(std::string_view relative) const
{
    std::string full = path;
    if (full.empty() || full.back() != '/')
        full += '/';
    full.append(relative.data(), relative.size());
    return full;
}

int KWInstallTree::openParent(std::string_view relative, std::string& leaf) const
{
    if (rootFd < 0 || !KWNodeIterator::isSafeRelativePath(relative))
        return -1;
    int fd = fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    size_t start = 0;
    while (fd >= 0)
    {
        const size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos)
        {
            leaf.assign(relative.substr(start));
            return fd;
        }
        const std::string part(relative.substr(start, slash - start));
        const int child = openat(fd, part.c_str(), dirFlags);
        close(fd);
        fd = child;
        start = slash + 1;
    }
    return -1;
}

int KWInstallTree::openFolderOf(std::string_view relative) const
{
    std::string leaf;
    return openParent(relative, leaf);
}

bool KWInstallTree::exists(std::string_view relative) const
{
    std::string leaf;
    KWFd parent{openParent(relative, leaf)};
    struct stat st;
    return parent.fd >= 0 && fstatat(parent.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool KWInstallTree::createDirectory(std::string_view relative) const
{
    std::string leaf;
    KWFd parent{openParent(relative, leaf)};
    return parent.fd >= 0 && mkdirat(parent.fd, leaf.c_str(), newFolderMode) == 0;
}

bool KWInstallTree::setDirectoryMode(std::string_view relative, int mode) const
{
    std::string leaf;
    KWFd parent{openParent(relative, leaf)};
    if (parent.fd < 0)
        return false;
    // Opened as a directory without following a link: a file, a hard link or a FIFO planted
    // where a folder belongs fails here and keeps its bits.
    KWFd folder{openat(parent.fd, leaf.c_str(), dirFlags)};
    return folder.fd >= 0 && fchmod(folder.fd, static_cast<mode_t>(mode & permissionBits)) == 0;
}

bool KWInstallTree::setFileMode(std::string_view relative, int mode) const
{
    std::string leaf;
    KWFd parent{openParent(relative, leaf)};
    if (parent.fd < 0)
        return false;
    KWFd file{openat(parent.fd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat st;
    // A second name means the same file lies elsewhere too, perhaps outside the tree.
    return file.fd >= 0 && fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1
           && fchmod(file.fd, static_cast<mode_t>(mode & permissionBits)) == 0;
}

KWInstallTree::WriteResult KWInstallTree::writeFile(std::string_view relative, const unsigned char* data, size_t size,
                                                    int mode) const
{
    std::string leaf;
    KWFd parent{openParent(relative, leaf)};
    if (parent.fd < 0)
        return WriteResult::cannotOpen;
    KWReplacingFile file;
    if (!file.open(parent.fd, leaf, mode))
        return WriteResult::cannotOpen;
    return file.write(data, size) && file.commit() ? WriteResult::written : WriteResult::cannotWrite;
}

void KWInstallTree::removeFile(std::string_view relative) const
{
    std::string leaf;
    KWFd parent{openParent(relative, leaf)};
    if (parent.fd >= 0)
        unlinkat(parent.fd, leaf.c_str(), 0);
}

void KWInstallTree::makeLink(std::string_view relative, const char* target) const
{
    std::string leaf;
    KWFd parent{openParent(relative, leaf)};
    if (parent.fd >= 0)
        symlinkat(target, parent.fd, leaf.c_str());
}
