#include "KWInstallTree.h"

#include "KWNodeIterator.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
constexpr int dirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Fd
{
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

std::atomic<unsigned> temporaryCounter{0};
}

KWInstallTree::~KWInstallTree()
{
    if (rootFd >= 0)
        close(rootFd);
}

bool KWInstallTree::open(const std::string& folder)
{
    if (rootFd >= 0)
        close(rootFd);
    path = folder;
    // The install folder itself may be reached through system links; below it nothing is followed.
    rootFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

bool KWInstallTree::exists(std::string_view relative) const
{
    std::string leaf;
    Fd parent{openParent(relative, leaf)};
    struct stat st;
    return parent.fd >= 0 && fstatat(parent.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool KWInstallTree::createDirectory(std::string_view relative) const
{
    std::string leaf;
    Fd parent{openParent(relative, leaf)};
    return parent.fd >= 0 && mkdirat(parent.fd, leaf.c_str(), 0700) == 0;
}

// Opens the entry itself, never through a link, so its mode is changed on the descriptor.
int KWInstallTree::openEntry(std::string_view relative, struct stat& st) const
{
    std::string leaf;
    Fd parent{openParent(relative, leaf)};
    if (parent.fd < 0)
        return -1;
    Fd target{openat(parent.fd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (target.fd < 0 || fstat(target.fd, &st) != 0)
        return -1;
    return std::exchange(target.fd, -1);
}

bool KWInstallTree::setMode(std::string_view relative, int mode) const
{
    struct stat st;
    Fd target{openEntry(relative, st)};
    return target.fd >= 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
           && fchmod(target.fd, static_cast<mode_t>(mode & 07777)) == 0;
}

bool KWInstallTree::addExecuteBits(std::string_view relative) const
{
    struct stat st;
    Fd target{openEntry(relative, st)};
    return target.fd >= 0 && S_ISREG(st.st_mode)
           && fchmod(target.fd, (st.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH) == 0;
}

KWInstallTree::WriteResult KWInstallTree::writeFile(std::string_view relative, const unsigned char* data, size_t size,
                                                    int mode) const
{
    std::string leaf;
    Fd parent{openParent(relative, leaf)};
    if (parent.fd < 0)
        return WriteResult::cannotOpen;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = "." + leaf.substr(0, 200) + ".qdpart" + std::to_string(getpid()) + "-"
                    + std::to_string(temporaryCounter.fetch_add(1, std::memory_order_relaxed));
        fd = openat(parent.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return WriteResult::cannotOpen;

    bool ok = true;
    for (size_t done = 0; ok && done < size;)
    {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ok && fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && renameat(parent.fd, temporary.c_str(), parent.fd, leaf.c_str()) == 0;
    if (!ok)
        unlinkat(parent.fd, temporary.c_str(), 0);
    return ok ? WriteResult::written : WriteResult::cannotWrite;
}

void KWInstallTree::removeFile(std::string_view relative) const
{
    std::string leaf;
    Fd parent{openParent(relative, leaf)};
    if (parent.fd >= 0)
        unlinkat(parent.fd, leaf.c_str(), 0);
}

void KWInstallTree::makeLink(std::string_view relative, const char* target) const
{
    std::string leaf;
    Fd parent{openParent(relative, leaf)};
    if (parent.fd >= 0)
        symlinkat(target, parent.fd, leaf.c_str());
}
