#include "dsp/LFOpar.h"

LFOpar::LFOpar()
{
    const LFOParamType initial;
    setParams (&initial);
    frequencyGlide.reset();
    depthGlide.reset();
}

LFOpar::~LFOpar() = default;

void LFOpar::changeSamplingFreq (float newSampleRate)
{
    frequencyGlide.changeSamplingFreq (newSampleRate);
    depthGlide.changeSamplingFreq (newSampleRate);
    invSampleRate = 1.0f / newSampleRate;
    reset();
}

void LFOpar::setParams (const LFOParamType* newParams)
{
    params = *newParams;
    const LinearInterpolatorParamType rate { params.frequency, 0.01f };
    const LinearInterpolatorParamType depth { params.depth * params.depth, 0.01f };
    frequencyGlide.setParams (&rate);
    depthGlide.setParams (&depth);
}

void LFOpar::getParams (LFOParamType* out)
{
    *out = params;
}

void LFOpar::renderSample (const float*, float* output)
{
    *output = nextSample();
}

void LFOpar::renderBlock (const float*, float* output, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        output[i] = nextSample();
}

void LFOpar::reset()
{
    phase = -0.5f;
    frequencyGlide.reset();
    depthGlide.reset();
}
