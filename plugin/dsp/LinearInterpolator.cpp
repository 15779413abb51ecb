/*
 * Moves a value to its target by a fixed step per sample: setParams derives the step from the
 * distance left, and next() adds it until the target is reached.
 */
#include "dsp/LinearInterpolator.h"

void LinearInterpolator::changeSamplingFreq (float newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void LinearInterpolator::setParams (const LinearInterpolatorParamType* newParams)
{
    params = *newParams;
    if (params.glideTime > 0.0f)
    {
        // A glide time of 0.01 s at 44100 Hz spreads the distance over 441 steps.
        step = (params.target - current) / (params.glideTime * sampleRate);
    }
    else
    {
        reset();
        params.glideTime = 0.0f;
    }
}

void LinearInterpolator::getParams (LinearInterpolatorParamType* out)
{
    *out = params;
}

void LinearInterpolator::renderSample (const float*, float* output)
{
    *output = next();
}

void LinearInterpolator::renderBlock (const float*, float* output, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        output[i] = next();
}

void LinearInterpolator::reset()
{
    step = 0.0f;
    current = params.target;
}
