#pragma once

#include "dsp/AudioBuildingBlock.h"
#include "dsp/LinearInterpolator.h"

#include <cstdint>

class ColourPipeline;

struct ShelvingFilterParamType
{
    float frequency = 1000.0f; // corner, Hz
    float order = 1.0f;        // sections in effect, 1 to 4; fractions crossfade
    float gainDB = 0.0f;       // total shelf gain
    int32_t type = 0;          // 0 high shelf, 1 low shelf
};

// A cascade of four first-order shelving sections sharing out the gain; the order picks (and
// crossfades between) how many of them are heard. All four always run so an order change is smooth.
class ShelvingFilter : protected AudioBuildingBlock<ShelvingFilterParamType>
{
public:
    ShelvingFilter();
    ~ShelvingFilter() override;

    void changeSamplingFreq (float newSampleRate) override;
    void setParams (const ShelvingFilterParamType* newParams) override;
    void getParams (ShelvingFilterParamType* out) override;
    void renderSample (const float* input, float* output) override;
    void renderSampleInplace (float* buffer) override { renderSample (buffer, buffer); }
    void renderBlock (const float* input, float* output, int numSamples) override;
    void renderBlockInplace (float* buffer, int numSamples) override { renderBlock (buffer, buffer, numSamples); }
    void reset() override;

    // Sets only the stored type; takes effect at the next sample.
    void setType (int32_t newType) noexcept { params.type = newType; }

    // Up to four filters over one interleaved buffer (lane k of sample i is buffer[4 * i + k]);
    // vectorised where SSE2 is there, equal to each filter's renderBlock bit for bit.
    static void renderInterleaved (ShelvingFilter* const filters[4], float* buffer, int numSamples) noexcept;
    static void renderInterleavedScalar (ShelvingFilter* const filters[4], float* buffer, int numSamples) noexcept;

private:
    void renderStrided (const float* input, float* output, int numSamples, int stride, int32_t type) noexcept;
    bool glidesResting() const noexcept
    {
        return a0InverseGlide.isResting() && a1Glide.isResting() && warpedFrequencyGlide.isResting()
            && sectionGainGlide.isResting() && orderGlide.isResting();
    }

    friend class ColourPipeline;

    float piOverSampleRate;
    float sectionStates[4] {};
    ShelvingFilterParamType params;
    LinearInterpolator a0InverseGlide;
    LinearInterpolator a1Glide;
    LinearInterpolator warpedFrequencyGlide;
    LinearInterpolator sectionGainGlide;
    LinearInterpolator orderGlide;
};
