#pragma once

#include "dsp/AudioBuildingBlock.h"
#include "dsp/LinearInterpolator.h"

#include <cstdint>

class ColourPipeline;

struct ParametricEQBandParamType
{
    float frequency = 1000.0f; // Hz
    float bandwidth = 1.0f;    // above 0; larger is narrower
    float gainDB = 0.0f;
    float spare = 0.0f;
};

// A peaking band: the input plus a band-passed copy weighted so that the centre moves by gainDB.
// Coefficients come from the glided frequency every sample, with tan replaced by its series.
class ParametricEQBand : protected AudioBuildingBlock<ParametricEQBandParamType>
{
public:
    ParametricEQBand();
    ~ParametricEQBand() override;

    void changeSamplingFreq (float newSampleRate) override;
    void setParams (const ParametricEQBandParamType* newParams) override;
    void getParams (ParametricEQBandParamType* out) override;
    void renderSample (const float* input, float* output) override;
    void renderSampleInplace (float* buffer) override { renderSample (buffer, buffer); }
    void renderBlock (const float* input, float* output, int numSamples) override;
    void renderBlockInplace (float* buffer, int numSamples) override { renderBlock (buffer, buffer, numSamples); }
    void reset() override;

    // Up to four bands at once over one interleaved buffer: lane k of sample i is
    // buffer[4 * i + k] and goes through bands[k]; a null band leaves its lane as garbage.
    // Vectorised where SSE2 is there; the result equals each band's renderBlock bit for bit.
    static void renderInterleaved (ParametricEQBand* const bands[4], float* buffer, int numSamples) noexcept;
    static void renderInterleavedScalar (ParametricEQBand* const bands[4], float* buffer, int numSamples) noexcept;

private:
    void renderStrided (const float* input, float* output, int numSamples, int stride) noexcept;

    friend class ColourPipeline;

    float piOverSampleRate;
    float bandHistory[2] {};
    float a0Inverse = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float bandwidthTerm = 0.0f;
    float gainTerm = 0.0f;
    float warpedFrequency = 0.0f;
    ParametricEQBandParamType params;
    float inputHistory[2] {};
    int32_t historyIndex = 0;
    LinearInterpolator frequencyGlide;
    LinearInterpolator gainGlide;
};
