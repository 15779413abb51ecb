#pragma once

// The common interface of the DSP building blocks. P is the block's own parameter record, a small
// plain record copied whole. Blocks derive from their instantiation non-publicly and re-expose
// the operations, so owners always call a block through its own class.
template <typename P>
class AudioBuildingBlock
{
public:
    virtual ~AudioBuildingBlock() = default;

    virtual void changeSamplingFreq (float sampleRate) = 0;
    virtual void setParams (const P* params) = 0;
    virtual void getParams (P* params) = 0;
    virtual void renderSample (const float* input, float* output) = 0;
    virtual void renderSampleInplace (float* buffer) { renderSample (buffer, buffer); }
    virtual void renderBlock (const float* input, float* output, int numSamples) = 0;
    virtual void renderBlockInplace (float* buffer, int numSamples) { renderBlock (buffer, buffer, numSamples); }
    virtual void reset() = 0;
};
