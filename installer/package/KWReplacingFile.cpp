#include "KWReplacingFile.h"

#include "KWFileHelpers.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// A name is at most 255 bytes: the temporary keeps this much of its target's name.
constexpr size_t temporaryStemLength = 200;
constexpr std::string_view temporarySuffix = ".qdpart";
constexpr size_t randomBytes = 8; // 16 hexadecimal digits
constexpr size_t randomDigits = 2 * randomBytes;
// A fresh random name is tried this often; a clash at all is already next to impossible.
constexpr int temporaryAttempts = 8;
constexpr mode_t ownerOnly = 0600;
constexpr mode_t creationDefault = 0666; // narrowed by the creation mask
constexpr int permissionBits = 07777;

// Writes all bytes, at offset when it is not negative.
bool writeAll(int fd, const unsigned char* p, size_t size, off_t offset)
{
    while (size > 0)
    {
        const ssize_t n = offset < 0 ? ::write(fd, p, size) : ::pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
} // namespace

std::string KWReplacingFile::temporaryName(const std::string& leaf)
{
    const std::string digits = kw_randomHex(randomBytes);
    if (digits.empty())
        return {};
    return "." + leaf.substr(0, temporaryStemLength) + "." + digits + std::string(temporarySuffix);
}

bool KWReplacingFile::isTemporaryName(std::string_view name)
{
    // "." stem "." digits suffix, the stem at least one byte.
    const size_t tail = 1 + randomDigits + temporarySuffix.size();
    if (name.size() < 2 + tail || name.front() != '.' || name.substr(name.size() - temporarySuffix.size()) != temporarySuffix)
        return false;
    const std::string_view digits = name.substr(name.size() - temporarySuffix.size() - randomDigits, randomDigits);
    if (name[name.size() - tail] != '.')
        return false;
    for (const char c : digits)
        if (!isHexDigit(c))
            return false;
    return true;
}

void KWReplacingFile::removeStale(int folderFd, const std::function<bool(const std::string&)>& keep)
{
    const int listing = folderFd < 0 ? -1 : openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = fdopendir(listing);
    if (dir == nullptr)
    {
        close(listing);
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* e = readdir(dir))
        if (isTemporaryName(e->d_name) && !keep(e->d_name))
            candidates.emplace_back(e->d_name);
    closedir(dir);
    for (const std::string& name : candidates)
    {
        struct stat st;
        // Only what this user's own interrupted write can have left: anything else stays.
        if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == geteuid() && st.st_nlink == 1)
            unlinkat(folderFd, name.c_str(), 0);
    }
}

KWReplacingFile::~KWReplacingFile()
{
    abandon();
}

bool KWReplacingFile::fail(int error)
{
    if (lastError == 0)
        lastError = error != 0 ? error : EIO;
    failed = true;
    return false;
}

bool KWReplacingFile::open(int folderFd, const std::string& leaf, std::optional<int> mode)
{
    abandon();
    failed = false;
    lastError = 0;
    written = 0;
    if (folderFd < 0 || leaf.empty() || leaf.find('/') != std::string::npos)
        return fail(EINVAL);
    folder = folderFd;
    target = leaf;
    finalMode = mode;
    const mode_t createMode = mode ? ownerOnly : creationDefault;
    for (int attempt = 0; attempt < temporaryAttempts; ++attempt)
    {
        temporary = temporaryName(leaf);
        if (temporary.empty())
            break;
        // Read and write: the writer reads fields back before it commits.
        fd = openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    const int error = temporary.empty() ? EAGAIN : errno;
    temporary.clear();
    folder = -1;
    return fail(error);
}

bool KWReplacingFile::open(const std::string& path, std::optional<int> mode)
{
    abandon();
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
    {
        lastError = errno;
        failed = true;
        return false;
    }
    if (!open(dirFd, leaf, mode))
    {
        close(dirFd);
        return false;
    }
    ownsFolder = true;
    return true;
}

bool KWReplacingFile::write(const void* data, size_t size)
{
    if (fd < 0 || failed)
        return false;
    if (!writeAll(fd, static_cast<const unsigned char*>(data), size, -1))
        return fail(errno);
    written += size;
    return true;
}

bool KWReplacingFile::writeAt(uint64_t offset, const void* data, size_t size)
{
    if (fd < 0 || failed || offset > written || size > written - offset)
        return false;
    if (!writeAll(fd, static_cast<const unsigned char*>(data), size, static_cast<off_t>(offset)))
        return fail(errno);
    return true;
}

bool KWReplacingFile::readAt(uint64_t offset, void* data, size_t size) const
{
    if (fd < 0 || offset > written || size > written - offset)
        return false;
    auto* p = static_cast<unsigned char*>(data);
    while (size > 0)
    {
        const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool KWReplacingFile::commit()
{
    if (fd < 0)
        return false;
    bool ok = !failed;
    if (ok && finalMode && fchmod(fd, static_cast<mode_t>(*finalMode & permissionBits)) != 0)
        ok = fail(errno);
    if (close(fd) != 0 && ok)
        ok = fail(errno);
    fd = -1;
    if (ok && renameat(folder, temporary.c_str(), folder, target.c_str()) != 0)
        ok = fail(errno);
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
    // Only the temporary this object made itself is removed.
    if (folder >= 0 && !temporary.empty())
        unlinkat(folder, temporary.c_str(), 0);
    temporary.clear();
    if (ownsFolder && folder >= 0)
        close(folder);
    ownsFolder = false;
    folder = -1;
}
