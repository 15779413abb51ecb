/*
 * Manages one heap buffer and moves its content to and from files. The reading methods check the
 * range against the file's length, size the buffer through alloc and then fill it, so they inherit
 * alloc's refusals: the buffer must not already have the size to be read. Once alloc has succeeded
 * the old content is gone, even if the read then fails.
 */
#include "KWData.h"

#include "KWReplacingFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace
{
// Closes the file on every return path. Code that closes it early must set f to null.
struct FileCloser
{
    FILE* f;
    ~FileCloser()
    {
        if (f != nullptr)
            std::fclose(f);
    }
};

// Length of an open file, or -1.
int64_t fileLength(FILE* f)
{
    // Leaves the position at the end of the file, so callers seek before they read.
    if (fseeko(f, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(f);
    return end < 0 ? -1 : static_cast<int64_t>(end);
}

void anchorForResourceLookup() {}

constexpr size_t maxResourcePath = 2048;
}

KWData::~KWData()
{
    dealloc();
}

bool KWData::alloc(size_t newSize, bool keep)
{
    if (newSize == 0 || newSize == size)
        return false;
    // If memory runs out, new throws here while the old buffer is still whole.
    unsigned char* fresh = new unsigned char[newSize]();
    if (keep && data != nullptr)
        std::memcpy(fresh, data, std::min<size_t>(static_cast<size_t>(size), newSize));
    delete[] data;
    data = fresh;
    size = newSize;
    return true;
}

void KWData::dealloc()
{
    delete[] data;
    data = nullptr;
    size = 0;
}

bool KWData::append(const KWData* other)
{
    if (other == nullptr)
        return false;
    const size_t oldSize = static_cast<size_t>(size);
    const size_t otherSize = other->getSize();
    // Keeps the sum from wrapping, and the doubling below too, since both sizes are equal there.
    if (otherSize > SIZE_MAX - oldSize)
        return false;
    // Take a copy first: other may be this very buffer.
    const unsigned char* src = other->getPtr();
    if (other == this)
    {
        // alloc frees the old block, so src would dangle; the second half is copied from the new
        // block's first half instead. "abc" becomes "abcabc".
        if (!alloc(oldSize * 2, true))
            return false;
        std::memcpy(data + oldSize, data, oldSize);
        return true;
    }
    if (!alloc(oldSize + otherSize, true))
        return false;
    std::memcpy(data + oldSize, src, otherSize);
    return true;
}

bool KWData::write(const char* path, bool appendToFile) const
{
    if (path == nullptr || size == 0)
        return false;
    if (!appendToFile)
    {
        // A whole new content replaces the file at once, never leaving half of it.
        KWReplacingFile file;
        return file.open(path, std::nullopt) && file.write(data, static_cast<size_t>(size)) && file.commit();
    }
    FileCloser file{std::fopen(path, "ab")};
    if (file.f == nullptr)
        return false;
    const size_t written = std::fwrite(data, 1, static_cast<size_t>(size), file.f);
    // fclose flushes what is still buffered, so its result counts as well. The handle is gone even
    // if it fails, hence the null for FileCloser.
    const bool closed = std::fclose(file.f) == 0;
    file.f = nullptr;
    return written == size && closed;
}

bool KWData::read(const char* path, size_t offset)
{
    if (path == nullptr)
        return false;
    FileCloser file{std::fopen(path, "rb")};
    if (file.f == nullptr)
        return false;
    const int64_t length = fileLength(file.f);
    // At least one byte must lie beyond the offset: a 10-byte file read from 4 gives 6 bytes, from
    // 10 it fails.
    if (length < 0 || static_cast<uint64_t>(length) <= offset)
        return false;
    const size_t count = static_cast<size_t>(static_cast<uint64_t>(length) - offset);
    if (!alloc(count, false))
        return false;
    if (fseeko(file.f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(data, 1, count, file.f) == count;
}

bool KWData::readPartial(const char* path, size_t length, int64_t offset)
{
    if (path == nullptr || offset < 0)
        return false;
    FileCloser file{std::fopen(path, "rb")};
    if (file.f == nullptr)
        return false;
    const int64_t fileSize = fileLength(file.f);
    // Subtracts instead of adding offset and length, which could wrap; the test before it keeps
    // the difference from going below zero. With 100 bytes and offset 90, a length of 10 passes
    // and 11 fails.
    if (fileSize < 0 || static_cast<uint64_t>(offset) > static_cast<uint64_t>(fileSize)
        || length > static_cast<uint64_t>(fileSize) - static_cast<uint64_t>(offset))
        return false;
    if (!alloc(length, false))
        return false;
    if (fseeko(file.f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(data, 1, length, file.f) == length;
}

bool KWData::fromResource(const char* name, size_t offset)
{
    if (name == nullptr)
        return false;
    std::string image;
    Dl_info info{};
    // dladdr names the binary that holds this function. /opt/X.app/Contents/MacOS/X with the name
    // a.png leads to /opt/X.app/Contents/Resources/a.png.
    if (dladdr(reinterpret_cast<void*>(&anchorForResourceLookup), &info) != 0 && info.dli_fname != nullptr)
        image = info.dli_fname;
    if (image.empty())
        return false;
    const size_t macos = image.rfind("/MacOS/");
    if (macos == std::string::npos)
        return false;
    std::string path = image.substr(0, macos) + "/Resources/" + name;
    if (path.size() > maxResourcePath)
        return false;
    return read(path.c_str(), offset);
}
