#include "KWFileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr mode_t newFolderMode = 0700; // until the folder's own bits are set on its descriptor
constexpr int permissionBits = 07777;
}

bool kw_mkdir(const char* path, int mode)
{
    if (path == nullptr || *path == '\0')
        return false;
    if (mkdir(path, newFolderMode) != 0)
        return false;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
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
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ok = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
                    && fchmod(fd, static_cast<mode_t>(mode & permissionBits)) == 0;
    close(fd);
    return ok;
}
