#pragma once

#include <cstddef>

class KWData;

// Fraction of the input consumed so far, 0 to 1.
using ProgressCallback = void (*)(void* userData, float fraction);

// The "kw77" stream: groups of one flag byte and up to eight tokens (literal bytes and
// two-byte copies of 2 to 17 bytes from up to 4095 bytes back).
class KWLZCodec
{
public:
    virtual ~KWLZCodec() = default;

    // Compresses all of source. The matches are exactly those of a plain scan over the window,
    // farthest position first, so the output depends only on the input and the level.
    virtual bool encode(const KWData* source, KWData* destination, ProgressCallback progress, void* userData,
                        double level);
    // The same stream for size bytes at data, handed to sink in pieces of up to 64 KiB, so that
    // it never has to be held whole.
    // Receives a stream piece by piece, in order; answers false to stop the encoder.
    using StreamSink = bool (*)(void* sinkData, const unsigned char* bytes, size_t size);
    static bool encodeTo(const unsigned char* data, size_t size, StreamSink sink, void* sinkData,
                         ProgressCallback progress, void* userData, double level);

    // Expands a stream into destination. True only when the stream is whole: every token inside
    // the input and the output, exactly N bytes produced, and the input ending where a group
    // ends (after its eighth token or at an end-of-group token). N = 0 never decodes.
    virtual bool decode(const KWData* source, KWData* destination);

    // Farthest distance the encoder searches: 4095 shrunk by the data's entropy at levels above 0.
    static int windowLimit(const unsigned char* data, size_t size, double level);
};
