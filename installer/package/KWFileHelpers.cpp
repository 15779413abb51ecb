/*
 * Small wrappers around Linux file and system calls for the installer. They report failure through
 * a false or empty result and leave errno handling to the caller. The two that change permissions
 * work on an open descriptor, so the object that was opened is the one that is changed, whatever
 * happens to the path meanwhile.
 */
#include "KWFileHelpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr mode_t newFolderMode = 0700; // until the folder's own bits are set on its descriptor
constexpr int permissionBits = 07777;
constexpr size_t firstPathBuffer = 1024;
constexpr size_t largestPathBuffer = 1 << 20;
}

bool kw_mkdir(const char* path, int mode)
{
    if (path == nullptr || *path == '\0')
        return false;
    // Fails for a folder that already exists, so true means that this call made it. Until fchmod
    // runs, only the owner can enter.
    if (mkdir(path, newFolderMode) != 0)
        return false;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // fchmod ignores the file-creation mask, unlike mkdir. Type bits in mode are cut off: 040755
    // becomes 0755.
    const bool ok = fchmod(fd, static_cast<mode_t>(mode & permissionBits)) == 0;
    close(fd);
    return ok;
}

bool kw_exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool kw_setFileAttributes(const std::string& path, int mode)
{
    // O_NONBLOCK keeps a pipe without a writer from blocking the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. Opening needs read permission, even though only
    // the mode is changed.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ok = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
                    && fchmod(fd, static_cast<mode_t>(mode & permissionBits)) == 0;
    close(fd);
    return ok;
}

std::string kw_executablePath()
{
    // A buffer the link fills to its end may have cut the path: try again with a larger one.
    for (size_t size = firstPathBuffer; size <= largestPathBuffer; size *= 2)
    {
        std::string buffer(size, '\0');
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0)
            return {};
        // readlink adds no terminator and cuts silently, so only a count below the buffer size
        // proves the path complete.
        if (static_cast<size_t>(n) < buffer.size())
            return buffer.substr(0, static_cast<size_t>(n));
    }
    return {};
}

std::string kw_systemReason(int error)
{
#if defined(__GLIBC__)
    // strerror follows LC_MESSAGES; the description is the untranslated text.
    if (const char* text = strerrordesc_np(error))
        return text;
#else
    char buffer[256];
    if (strerror_r(error, buffer, sizeof buffer) == 0)
        return buffer;
#endif
    // Reached for numbers the system has no text for.
    return "Error " + std::to_string(error);
}

std::string kw_randomHex(size_t bytes)
{
    std::string raw(bytes, '\0');
    for (size_t done = 0; done < bytes;)
    {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what it has.
        const ssize_t n = getrandom(raw.data() + done, bytes - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        done += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes);
    for (const char c : raw)
    {
        // Without the cast a byte above 0x7F could be negative and index before digits; 0xA7 gives
        // "a7".
        const auto b = static_cast<unsigned char>(c);
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}
