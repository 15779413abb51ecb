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

// Fills the four vector lanes of a multi-filter pass from up to four filters. An empty lane runs on
// the first filter's state and its result is never written back. False when every lane is empty.
template <typename Filter>
bool fillFilterLanes (Filter* const filters[4], Filter* lane[4]) noexcept
{
    Filter* first = nullptr;
    for (int k = 0; k < 4 && first == nullptr; ++k)
        first = filters[k];
    if (first == nullptr)
        return false;
    for (int k = 0; k < 4; ++k)
        lane[k] = filters[k] != nullptr ? filters[k] : first;
    return true;
}
