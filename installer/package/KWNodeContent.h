#pragma once

#include "KWLZCodec.h"

#include <cstddef>

class KWData;

// How a file or script node carries its bytes, the one rule of the writer and the installer:
// an empty file has no content at all, any other file a "kw77" stream. A stream never stands
// for nothing (one of N = 0 never decodes), so an empty file needs this rule of its own.
class KWNodeContent
{
public:
    // Hands the node's content for size bytes at data to sink: nothing for an empty file.
    static bool pack(const unsigned char* data, size_t size, KWLZCodec::StreamSink sink, void* sinkData,
                     ProgressCallback progress, void* userData, double level);
    // The bytes that size bytes of node content stand for; false when they are neither empty nor
    // a whole stream (plain then holds what the decoder wrote).
    static bool unpack(const unsigned char* content, size_t size, KWData& plain);
};
