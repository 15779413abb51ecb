#include "KWNodeContent.h"

#include "KWData.h"

#include <cstring>

bool KWNodeContent::pack(const unsigned char* data, size_t size, KWLZCodec::StreamSink sink, void* sinkData,
                         ProgressCallback progress, void* userData, double level)
{
    if (size == 0)
        return sink != nullptr;
    return KWLZCodec::encodeTo(data, size, sink, sinkData, progress, userData, level);
}

bool KWNodeContent::unpack(const unsigned char* content, size_t size, KWData& plain)
{
    plain.dealloc();
    if (size == 0)
        return true;
    KWData packed;
    packed.alloc(size, false);
    std::memcpy(packed.getPtr(), content, size);
    return KWLZCodec().decode(&packed, &plain);
}
