#pragma once

#include "dsp/AudioBuildingBlock.h"
#include "dsp/DspMath.h"

#include <cstdint>
#include <memory>

struct Delay4pInterpolatedParamType
{
    int64_t value = 0; // stored and returned, never interpreted
};

// A ring of samples (65536 unless told otherwise) read at a fractional delay per output sample
// with four-point (Catmull-Rom) interpolation.
class Delay4pInterpolated : protected AudioBuildingBlock<Delay4pInterpolatedParamType>
{
public:
    static constexpr int ringSize = 65536;
    static constexpr int maxBlock = 4096;
    // Longest delay that keeps all four points of every read of a block of up to maxBlock samples
    // inside what the ring still holds, whatever the sample rate: for the ring of ringSize samples,
    // and for a ring of length samples.
    static constexpr float maxDelaySamples = (float) (ringSize - maxBlock - 4);
    static constexpr float longestDelayFor (int length) noexcept { return (float) (length - maxBlock - 4); }
    // The shortest ring that can be asked for.
    static constexpr int minRingLength = 2 * maxBlock;

    // ringLength: a power of two of at least minRingLength. A shorter ring keeps less memory in
    // the caches; every delay below its longestDelayFor reads as in the long ring.
    explicit Delay4pInterpolated (int ringLength = ringSize);
    ~Delay4pInterpolated() override;

    void changeSamplingFreq (float newSampleRate) override;
    void setParams (const Delay4pInterpolatedParamType* newParams) override;
    void getParams (Delay4pInterpolatedParamType* out) override;
    void renderSample (const float*, float*) override {}
    void renderSampleInplace (float*) override {}
    void renderBlock (const float*, float*, int) override {}
    void renderBlockInplace (float*, int) override {}
    void reset() override;

    // Appends numSamples (1..4096) samples to the ring.
    void writeSamples (const float* source, int numSamples) noexcept;
    // The same with source[i] * gains[i] for sample i, without a block in between.
    void writeProducts (const float* source, const float* gains, int numSamples) noexcept;

    // Makes this ring end as other's (of the same length) does: takes other's write position and
    // copies the numSamples samples written last before it (at most the whole ring), as if each of
    // other's writes had come here too. Older samples stay as they were.
    void copyRecentFrom (const Delay4pInterpolated& other, int numSamples) noexcept;

    // Output sample i is read delayTimes[i] seconds before the i-th of the last numSamples samples
    // written. Delays are clamped to 0..the ring's own longest delay; a NaN delay reads as 0.
    void readSamples (float* output, int numSamples, const float* delayTimes) noexcept;
    // a's and b's readSamples with one delay each for the whole block, added, in one pass.
    // False, having done nothing, where a read would cross a ring's end.
    static bool readConstantSum (Delay4pInterpolated& a, float delayA, Delay4pInterpolated& b, float delayB,
                                 float* output, int numSamples) noexcept;
    // The same with the portable path only; both give identical results.
    void readSamplesScalar (float* output, int numSamples, const float* delayTimes) noexcept;

    // Reads ahead for a loop that will write numSamples samples one by one: output i equals what
    // readSample (delayTimes[i]) gives after i more samples have been written. Valid only when
    // numSamples is at most minDelaySamples() of those times (or 1), so that no read reaches a
    // sample not written yet; the feedback loop then reads a whole chunk with vector code.
    void readAhead (float* output, int numSamples, const float* delayTimes) noexcept;
    void readAheadScalar (float* output, int numSamples, const float* delayTimes) noexcept;

    // Smallest whole number of samples among the delays as the reads clamp them (a NaN counts as 0).
    int minDelaySamples (const float* delayTimes, int numSamples) const noexcept;

    // Single-sample forms for the feedback loop: same results as the block forms with numSamples 1.
    inline void writeSample (float x) noexcept
    {
        ring[writePosition] = x;
        writePosition = (writePosition + 1) & mask;
    }
    inline float readSample (float delayTime) const noexcept { return readOne (writePosition - 1, delayTime); }

    int getWritePosition() const noexcept { return writePosition; }
    int getRingLength() const noexcept { return length; }
    const float* getRing() const noexcept { return ring; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    template <typename Put>
    void writeWith (int numSamples, Put&& put) noexcept;
    void readFrom (int base, float* output, int numSamples, const float* delayTimes) noexcept;
    struct Span
    {
        const float* x0;  // the first output's x0 point
        int ahead;        // the newer point relative to x0: 0 or 1
        float fraction;
    };
    bool constantSpan (int base, int numSamples, float delayTime, Span& span) const noexcept;
    bool readConstantFrom (int base, float* output, int numSamples, float delayTime) noexcept;

    inline float clampedDelay (float delayTime) const noexcept
    {
        float d = delayTime * sampleRate;
        d = d > 0.0f ? d : 0.0f; // also maps NaN to 0
        return d < longestDelay ? d : longestDelay;
    }

    inline float readOne (int n, float delayTime) const noexcept
    {
        const float d = clampedDelay (delayTime);
        const int di = (int) d;
        const float f = d - (float) di;
        const int newer = di > 0 ? di - 1 : 0;
        const float xm1 = ring[(n - newer) & mask];
        const float x0 = ring[(n - di) & mask];
        const float x1 = ring[(n - di - 1) & mask];
        const float x2 = ring[(n - di - 2) & mask];
        return DspMath::fourPoint (xm1, x0, x1, x2, f);
    }

    int32_t length;
    int32_t mask;
    float longestDelay;
    std::unique_ptr<float[]> storage;
    float* ring;
    float sampleRate = 44100.0f;
    int32_t writePosition = 0;
    Delay4pInterpolatedParamType params;
};
