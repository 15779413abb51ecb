#pragma once

#include <cstddef>
#include <cstdint>

// Owned byte buffer with whole-file and partial-file input and output.
class KWData
{
public:
    KWData() = default;
    virtual ~KWData();

    KWData(const KWData&) = delete;
    KWData& operator=(const KWData&) = delete;

    // Gives the buffer exactly newSize zero-filled bytes, keeping the old prefix when asked.
    // Refuses a size of 0 and the current size.
    virtual bool alloc(size_t newSize, bool keep);
    virtual void dealloc();
    virtual bool append(const KWData* other);
    virtual unsigned char* getPtr() const { return data; }
    virtual size_t getSize() const { return size; }
    virtual bool write(const char* path, bool append) const;
    virtual bool read(const char* path, size_t offset);
    virtual bool readPartial(const char* path, size_t length, int64_t offset);
    virtual bool fromResource(const char* name, size_t offset);

private:
    uint64_t size = 0;
    unsigned char* data = nullptr;
};
