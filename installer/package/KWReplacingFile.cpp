/*
 * Writes new content to a temporary file in the target's folder and renames it over the target
 * only when everything has succeeded. After open(), write() appends, while writeAt() and readAt()
 * stay within the bytes counted in written; commit() then finishes the job. abandon() is the
 * shared cleanup, run before each open, at the end of commit() and by the destructor, so an
 * uncommitted temporary is removed.
 */
#include "KWReplacingFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A name is at most 255 bytes: the temporary keeps this much of its target's name.
constexpr size_t temporaryStemLength = 200;
constexpr const char* temporarySuffix = ".qdpart";
// A stale temporary is removed and the name tried again this often; more means someone keeps
// putting things there.
constexpr int temporaryAttempts = 3;
constexpr mode_t ownerOnly = 0600;
constexpr mode_t creationDefault = 0666; // narrowed by the creation mask
constexpr int permissionBits = 07777;

// Writes all bytes, at offset when it is not negative.
bool writeAll(int fd, const unsigned char* p, size_t size, off_t offset)
{
    while (size > 0)
    {
        // Either call may write fewer bytes than asked, so the loop goes on with the rest.
        const ssize_t n = offset < 0 ? ::write(fd, p, size) : ::pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}
} // namespace

// At most 1 + 200 + 7 = 208 bytes. The name depends only on the leaf, which is how a later open()
// finds a leftover.
std::string KWReplacingFile::temporaryName(const std::string& leaf)
{
    return "." + leaf.substr(0, temporaryStemLength) + temporarySuffix;
}

KWReplacingFile::~KWReplacingFile()
{
    abandon();
}

// The caller keeps ownership of folderFd and must leave it open until commit() or abandon(), as
// both use it.
bool KWReplacingFile::open(int folderFd, const std::string& leaf, std::optional<int> mode)
{
    abandon();
    if (folderFd < 0 || leaf.empty() || leaf.find('/') != std::string::npos)
        return false;
    folder = folderFd;
    target = leaf;
    temporary = temporaryName(leaf);
    finalMode = mode;
    failed = false;
    written = 0;
    // With a mode given, the file stays private to its owner until commit() sets that mode.
    const mode_t createMode = mode ? ownerOnly : creationDefault;
    for (int attempt = 0; attempt < temporaryAttempts; ++attempt)
    {
        fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd >= 0)
            return true;
        // What an interrupted write left behind (a link is removed, never followed).
        if (errno != EEXIST || unlinkat(folder, temporary.c_str(), 0) != 0)
            break;
    }
    // Keeps abandon() from unlinking an entry this object did not create.
    temporary.clear();
    return false;
}

bool KWReplacingFile::open(const std::string& path, std::optional<int> mode)
{
    abandon();
    const size_t slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    if (!open(dirFd, leaf, mode))
    {
        close(dirFd);
        return false;
    }
    // Set only now because the inner open() runs abandon(), which resets it; on failure dirFd is
    // closed above instead.
    ownsFolder = true;
    return true;
}

bool KWReplacingFile::write(const void* data, size_t size)
{
    if (fd < 0 || failed)
        return false;
    // A failure sticks: part of the data may be in the file, so written no longer describes it,
    // and commit() must refuse.
    failed = !writeAll(fd, static_cast<const unsigned char*>(data), size, -1);
    if (!failed)
        written += size;
    return !failed;
}

bool KWReplacingFile::writeAt(uint64_t offset, const void* data, size_t size)
{
    if (fd < 0 || failed || offset > written || size > written - offset)
        return false;
    failed = !writeAll(fd, static_cast<const unsigned char*>(data), size, static_cast<off_t>(offset));
    return !failed;
}

bool KWReplacingFile::readAt(uint64_t offset, void* data, size_t size) const
{
    if (fd < 0 || offset > written || size > written - offset)
        return false;
    // The file is open for writing only; read it through a second descriptor.
    const int reader = openat(folder, temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (reader < 0)
        return false;
    auto* p = static_cast<unsigned char*>(data);
    bool ok = true;
    while (ok && size > 0)
    {
        const ssize_t n = pread(reader, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
        {
            p += n;
            size -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
        }
    }
    close(reader);
    return ok;
}

bool KWReplacingFile::commit()
{
    if (fd < 0)
        return false;
    bool ok = !failed;
    if (finalMode)
        ok = ok && fchmod(fd, static_cast<mode_t>(*finalMode & permissionBits)) == 0;
    // Closes even after an earlier failure, and counts an error from close, which can report a
    // delayed write error.
    ok = close(fd) == 0 && ok;
    fd = -1;
    ok = ok && renameat(folder, temporary.c_str(), folder, target.c_str()) == 0;
    // The temporary name is gone after the rename, so abandon() has nothing to unlink.
    if (ok)
        temporary.clear();
    abandon();
    return ok;
}

// Can be called repeatedly, since each step resets what it released. The folder is closed last
// because unlinkat() needs it.
void KWReplacingFile::abandon()
{
    if (fd >= 0)
        close(fd);
    fd = -1;
    if (folder >= 0 && !temporary.empty())
        unlinkat(folder, temporary.c_str(), 0);
    temporary.clear();
    if (ownsFolder && folder >= 0)
        close(folder);
    ownsFolder = false;
    folder = -1;
}
