#pragma once

#include <unistd.h>

// An open file descriptor that closes itself; -1 holds nothing.
struct KWFd
{
    int fd = -1;

    explicit KWFd(int descriptor) : fd(descriptor) {}
    ~KWFd()
    {
        if (fd >= 0)
            close(fd);
    }
    KWFd(const KWFd&) = delete;
    KWFd& operator=(const KWFd&) = delete;
};
