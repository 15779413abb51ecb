#pragma once

#include <cstddef>
#include <string>

// Creates one directory with exactly mode's permission bits, without touching the process's
// file-creation mask: the bits are set on the new directory's descriptor.
bool kw_mkdir(const char* path, int mode);
// True when the path's status can be read; a link counts as itself.
bool kw_exists(const std::string& path);
// Sets the permission bits of a file or directory; a link at the path is refused, not followed.
bool kw_setFileAttributes(const std::string& path, int mode);
// The running program's own path, however long; empty when it cannot be read.
std::string kw_executablePath();
// The system's text for an errno value ("Read-only file system"), the same in every locale.
std::string kw_systemReason(int error);
// Lower-case hexadecimal text of that many bytes from the system's random source; empty when the
// source fails.
std::string kw_randomHex(size_t bytes);
