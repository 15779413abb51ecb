#include "dsp/AudioFX.h"

#include "dsp/BlockOps.h"
#include "dsp/ColourPipeline.h"
#include "processor/PluginProcessorCommons.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <type_traits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
enum Param
{
    pGain = 0, pTilt, pMS, pPan, pWidth, pPanDelay, pSize, pFeedback, pPhaseLeft, pPhaseRight,
    pLfoFrequency, pLfoAmount, pLfoPhaseSpread, pLfoOnOff, pBass, pBody, pPresence, pBrilliance,
    pColourOnOff, pDryOnOff, pWetOnOff, pWetGain, pPanDryBypass, pPanWetInvert, numParams
};
constexpr int blockSize = AudioFXCommons::maxBlockSize;
}

AudioFX::AudioFX()
{
    chainStep = -1.0f / (sampleRate * chainFadeTime);
    scratchMemory.assign ((size_t) numBlocks * blockSize + 4 + 4, 0.0f);
    auto address = reinterpret_cast<std::uintptr_t> (scratchMemory.data());
    float* base = scratchMemory.data() + ((16 - (address & 15)) & 15) / sizeof (float);
    for (int b = 0; b < numBlocks; ++b)
        block[b] = base + (size_t) b * blockSize;
    dcBlockerState = base + (size_t) numBlocks * blockSize;

    for (auto& d : panDelays)
        d = std::make_unique<Delay4pInterpolated>();
    for (int c = 0; c < 2; ++c)
    {
        chainDelayLeft[c] = std::make_unique<Delay4pInterpolated>();
        chainDelayRight[c] = std::make_unique<Delay4pInterpolated>();
        chainLfoLeft[c] = std::make_unique<LFOpar>();
        chainLfoRight[c] = std::make_unique<LFOpar>();
        brillianceLeft[c] = std::make_unique<ShelvingFilter>();
        bassLeft[c] = std::make_unique<ShelvingFilter>();
        brillianceRight[c] = std::make_unique<ShelvingFilter>();
        bassRight[c] = std::make_unique<ShelvingFilter>();
        bodyLeft[c] = std::make_unique<ParametricEQBand>();
        presenceLeft[c] = std::make_unique<ParametricEQBand>();
        bodyRight[c] = std::make_unique<ParametricEQBand>();
        presenceRight[c] = std::make_unique<ParametricEQBand>();
    }
    brillianceParams.type = 0;
    bassParams.type = 1;

    outputSmoother = std::make_unique<ValueSmoother>();
    outputSmoother->rate = 50.0f;
    outputSmoother->sampleRate = sampleRate;
    outputSmoother->current = outputSmoother->target = 1.0f;
    outputSmoother->step = 0.0f;
    inputFade.rate = 50.0f;
    inputFade.sampleRate = sampleRate;
    inputFade.current = inputFade.target = 1.0f;
}

AudioFX::~AudioFX()
{
    // Reverse order of creation, the output smoother first.
    outputSmoother.reset();
    for (int c = 1; c >= 0; --c)
    {
        presenceRight[c].reset(); bodyRight[c].reset(); presenceLeft[c].reset(); bodyLeft[c].reset();
        bassRight[c].reset(); brillianceRight[c].reset(); bassLeft[c].reset(); brillianceLeft[c].reset();
        chainLfoRight[c].reset(); chainLfoLeft[c].reset(); chainDelayRight[c].reset(); chainDelayLeft[c].reset();
    }
    for (int d = 7; d >= 0; --d)
        panDelays[d].reset();
}

float AudioFX::plain (int index) const noexcept
{
    const auto* parameter = processor != nullptr ? processor->getParameterObject (index) : nullptr;
    return parameter != nullptr ? parameter->getClampedPlainValue() : 0.0f;
}

void AudioFX::ramp (int index, int position, float* out, int n) noexcept
{
    smoother (index, position).getSmoothedValueBlock (out, n);
}

void AudioFX::initStateMachine()
{
    for (int c = 0; c < 2; ++c)
    {
        brillianceLeft[c]->setType (0);
        brillianceRight[c]->setType (0);
        bassLeft[c]->setType (1);
        bassRight[c]->setType (1);
    }
    currentChain = 0;
    chainPosition = 0.0f;
    chainFadeTime = 0.2f;
    brillianceLeft[0]->getParams (&brillianceParams);
    bassLeft[0]->getParams (&bassParams);
    bodyLeft[0]->getParams (&bodyParams);
    presenceLeft[0]->getParams (&presenceParams);
    chainStep = -1.0f / (sampleRate * chainFadeTime);

    // A chain whose LFO starts on must move by the current LFO settings from the first block,
    // not by the LFO's construction defaults (1 Hz at full depth).
    const float rate = plain (pLfoFrequency);
    const float depth = plain (pLfoAmount) * 0.001f;
    const float spread = plain (pLfoPhaseSpread) * 0.005f;
    for (int c = 0; c < 2; ++c)
    {
        const LFOParamType left { rate, 0.0f, depth, 1.0f };
        const LFOParamType right { rate, spread, depth, 1.0f };
        chainLfoLeft[c]->setParams (&left);
        chainLfoLeft[c]->reset();
        chainLfoRight[c]->setParams (&right);
        chainLfoRight[c]->reset();
    }
    tiltStereo = numInputChannels >= 2;
    resetRequested.store (true);
}

void AudioFX::applyTilt (bool jump)
{
    const float g = plain (pGain) * 0.05f;
    tiltStereo = numInputChannels >= 2;
    const float t = tiltStereo ? plain (pTilt) * 0.05f : 0.0f;
    smoother (pTilt, 0).setTarget (std::pow (10.0f, g - t), jump);
    smoother (pTilt, 1).setTarget (std::pow (10.0f, g + t), jump);
}

void AudioFX::applyPanning (bool jump)
{
    const float panDelay = plain (pPanDelay);
    smoother (pPanDelay, 0).setTarget (panDelay, jump);

    float p = plain (pPan);
    if (panDelay > 0.5f)
        p = p * std::sqrt (std::fabs (p));
    const float w = plain (pWidth) * 0.01f;
    const float a = std::clamp (p - w, -1.0f, 1.0f);
    const float b = std::clamp (p + w, -1.0f, 1.0f);
    const float u[4] = { 1.0f - std::max (0.0f, a), 1.0f + std::min (0.0f, a),
                         1.0f - std::max (0.0f, b), 1.0f + std::min (0.0f, b) };
    const float N = 0.8f * (1.0f + w / 4.0f) / (1.0f + (1.0f + w) * (2.0f - std::fabs (a) - std::fabs (b)) / 4.0f);
    for (int k = 0; k < 4; ++k)
    {
        smoother (pPan, k).setTarget (u[k] * N, jump);
        // Each dB of attenuation delays the path by 73 us; a silent path (log of 0) gets the maximum.
        const float attenuation = std::min (50.0f, std::fabs (20.0f * std::log10 (u[k])));
        smoother (pPan, 4 + k).setTarget (attenuation * 0.000073f, jump);
    }
}

void AudioFX::applyColourShelves (int index, bool)
{
    const float v = plain (index) * 0.01f;
    if (index == pBass)
    {
        bassParams.order = 1.0f;
        bassParams.type = 1;
        bassParams.frequency = v < 0.0f ? 20.0f - 180.0f * v : 100.0f;
        bassParams.gainDB = v < 0.0f ? -90.0f : 12.0f * v;
        bassLeft[0]->setParams (&bassParams);
        bassLeft[1]->setParams (&bassParams);
        bassRight[0]->setParams (&bassParams);
        bassRight[1]->setParams (&bassParams);
    }
    else
    {
        brillianceParams.order = 1.0f;
        brillianceParams.type = 0;
        brillianceParams.frequency = v < 0.0f ? 3000.0f + 17.0f * std::pow (1000.0f, v + 1.0f) : 10000.0f;
        brillianceParams.gainDB = v < 0.0f ? -60.0f : 12.0f * v;
        brillianceLeft[0]->setParams (&brillianceParams);
        brillianceLeft[1]->setParams (&brillianceParams);
        brillianceRight[0]->setParams (&brillianceParams);
        brillianceRight[1]->setParams (&brillianceParams);
    }
}

void AudioFX::updateParameters (int index, bool init)
{
    switch (index)
    {
        case pGain:
            if (! init)
                applyTilt (false);
            break;
        case pTilt:
            applyTilt (init);
            break;
        case pMS:
        {
            const float ms = plain (pMS);
            smoother (pMS, 0).setTarget (std::min (100.0f, 200.0f - ms) * 0.005f, init);
            smoother (pMS, 1).setTarget (std::min (100.0f, ms) * 0.005f, init);
            break;
        }
        case pPan:
        case pWidth:
            if (! init)
                applyPanning (false);
            break;
        case pPanDelay:
            applyPanning (init);
            break;
        case pSize:
            if (init)
                chainDelayTime[0] = chainDelayTime[1] = plain (pSize) * 0.001f;
            break;
        case pFeedback:
            smoother (pFeedback, 0).setTarget (plain (pFeedback) * 0.01f, init);
            break;
        case pLfoOnOff:
            if (init)
                chainLfoOn[0] = chainLfoOn[1] = (int32_t) plain (pLfoOnOff);
            break;
        case pBass:
        case pBrilliance:
            applyColourShelves (index, init);
            break;
        case pBody:
        case pPresence:
        {
            auto& record = index == pBody ? bodyParams : presenceParams;
            record.frequency = index == pBody ? 400.0f : 3000.0f;
            record.bandwidth = 0.4f;
            record.gainDB = plain (index) * 0.18f;
            record.spare = 0.0f;
            auto& left = index == pBody ? bodyLeft : presenceLeft;
            auto& right = index == pBody ? bodyRight : presenceRight;
            left[0]->setParams (&record);
            left[1]->setParams (&record);
            right[0]->setParams (&record);
            right[1]->setParams (&record);
            break;
        }
        case pColourOnOff:
            smoother (pColourOnOff, 0).setTarget (plain (pColourOnOff), init);
            break;
        case pDryOnOff:
            smoother (pDryOnOff, 0).setTarget (plain (pDryOnOff), init);
            break;
        case pWetOnOff:
        case pWetGain:
            if (index == pWetGain || ! init)
                smoother (pWetGain, 0).setTarget (std::pow (1.1220185f, plain (pWetGain)) * plain (pWetOnOff), init);
            break;
        case pPanDryBypass:
            smoother (pPanDryBypass, 0).setTarget (plain (pPanDryBypass), init);
            break;
        case pPanWetInvert:
            smoother (pPanWetInvert, 0).setTarget (plain (pPanWetInvert), init);
            break;
        default:
            break;
    }
}

void AudioFX::setMute (bool mute)
{
    muteRequested.store (mute, std::memory_order_release);
}

float AudioFX::getTailLength()
{
    // Only parameter values are read here: they are atomics, safe from the host's thread.
    const float size = plain (pSize) * 0.001f;
    const float g = plain (pFeedback) * 0.01f;
    float swing = 0.0f;
    if (plain (pLfoOnOff) > 0.5f)
    {
        const float depth = plain (pLfoAmount) * 0.001f;
        swing = 2.0f * depth * depth / std::max (plain (pLfoFrequency), 0.1f);
    }
    const float perPass = size + swing;
    const float passes = -6.9077554f / std::log (g + 1.0e-7f);
    const float panDelay = 50.0f * 0.000073f;
    return panDelay + perPass * (1.0f + passes);
}

void AudioFX::setAllFilters()
{
    for (int c = 0; c < 2; ++c)
    {
        bassLeft[c]->setParams (&bassParams);
        bassRight[c]->setParams (&bassParams);
        brillianceLeft[c]->setParams (&brillianceParams);
        brillianceRight[c]->setParams (&brillianceParams);
        bodyLeft[c]->setParams (&bodyParams);
        bodyRight[c]->setParams (&bodyParams);
        presenceLeft[c]->setParams (&presenceParams);
        presenceRight[c]->setParams (&presenceParams);
    }
}

void AudioFX::setSampleRate (int newSampleRate)
{
    const float rate = static_cast<float> (newSampleRate);
    if (rate == sampleRate || ! (rate > 0.0f))
        return;
    chainStep = chainStep * sampleRate / rate;
    sampleRate = rate;
    for (auto& list : smoothers)
        for (auto& s : list)
            s->sampleRate = rate;
    resetRequested.store (true);
    for (auto& d : panDelays)
        d->changeSamplingFreq (rate);
    for (int c = 0; c < 2; ++c)
    {
        chainDelayLeft[c]->changeSamplingFreq (rate);
        chainDelayRight[c]->changeSamplingFreq (rate);
        chainLfoLeft[c]->changeSamplingFreq (rate);
        chainLfoRight[c]->changeSamplingFreq (rate);
        brillianceLeft[c]->changeSamplingFreq (rate);
        bassLeft[c]->changeSamplingFreq (rate);
        brillianceRight[c]->changeSamplingFreq (rate);
        bassRight[c]->changeSamplingFreq (rate);
        bodyLeft[c]->changeSamplingFreq (rate);
        presenceLeft[c]->changeSamplingFreq (rate);
        bodyRight[c]->changeSamplingFreq (rate);
        presenceRight[c]->changeSamplingFreq (rate);
    }
    // The filters derive their coefficients from the rate in setParams: set them again, or the
    // colour would sit at the old rate's frequencies.
    setAllFilters();
    outputSmoother->sampleRate = rate;
    inputFade.sampleRate = rate;
}

void AudioFX::resetStateMachine()
{
    for (auto& d : panDelays)
        d->reset();
    for (int c = 0; c < 2; ++c)
    {
        chainDelayLeft[c]->reset();
        chainDelayRight[c]->reset();
        chainLfoLeft[c]->reset();
        chainLfoRight[c]->reset();
        brillianceLeft[c]->reset();
        bassLeft[c]->reset();
        brillianceRight[c]->reset();
        bassRight[c]->reset();
        bodyLeft[c]->reset();
        presenceLeft[c]->reset();
        bodyRight[c]->reset();
        presenceRight[c]->reset();
    }
    std::fill (scratchMemory.begin(), scratchMemory.end(), 0.0f);
    hasSoundSinceReset = false;
    resetRequested.store (false);
}

void AudioFX::renderPanning (int n) noexcept
{
    float* L = block[bL];
    float* R = block[bR];
    float* g[4] = { block[bG0], block[bG1], block[bG2], block[bG3] };
    for (int k = 0; k < 4; ++k)
        ramp (pPan, k, g[k], n);
    float* w = block[bW];
    ramp (pPanDelay, 0, w, n);

    const float panDelay = plain (pPanDelay);
    const bool delayMode = panDelay == 1.0f && w[0] > 0.999f;
    const bool levelMode = panDelay == 0.0f && w[0] < 0.001f;

    float* normalL = block[bNormalL];
    float* normalR = block[bNormalR];
    if (! levelMode)
    {
        float* d[4] = { block[bD0], block[bD1], block[bD2], block[bD3] };
        for (int k = 0; k < 4; ++k)
            ramp (pPan, 4 + k, d[k], n);
        // Lines 4 to 7 would carry the mirrored mix: the same paths with the sides exchanged, so
        // their reads would equal the reads of lines 1, 0, 3 and 2. The mirrored pair is taken as
        // the normal pair exchanged instead, and as nothing ever reads lines 4 to 7 they are not
        // written either.
        float* t = block[bTmp0];
        for (int k = 0; k < 4; ++k)
        {
            BlockOps::mul (t, k < 2 ? L : R, g[k], n);
            panDelays[k]->writeSamples (t, n);
        }
        float* r[4] = { block[bTmp0], block[bTmp1], block[bTmp2], block[bTmp3] };
        for (int k = 0; k < 4; ++k)
            panDelays[k]->readSamples (r[k], n, d[k]);
        if (delayMode)
        {
            BlockOps::add (normalL, r[0], r[2], n);
            BlockOps::add (normalR, r[1], r[3], n);
        }
        else
        {
            float* delayed = block[bD0]; // delay times are used up
            float* undelayed = block[bD1];
            BlockOps::add (delayed, r[0], r[2], n);
            BlockOps::mulAdd (undelayed, L, g[0], R, g[2], n);
            BlockOps::lerp (normalL, undelayed, delayed, w, n);
            BlockOps::add (delayed, r[1], r[3], n);
            BlockOps::mulAdd (undelayed, L, g[1], R, g[3], n);
            BlockOps::lerp (normalR, undelayed, delayed, w, n);
        }
    }
    else
    {
        BlockOps::mulAdd (normalL, L, g[0], R, g[2], n);
        BlockOps::mulAdd (normalR, L, g[1], R, g[3], n);
    }
    // The mirrored pair is the normal pair exchanged; the chain input reads it from there.
}

void AudioFX::switchChainIfNeeded() noexcept
{
    if (chainPosition != (float) currentChain)
        return;
    const float rate = plain (pLfoFrequency);
    const float depth = plain (pLfoAmount) * 0.001f;
    const float spread = plain (pLfoPhaseSpread) * 0.005f;
    const float size = plain (pSize) * 0.001f;
    const int32_t on = (int32_t) plain (pLfoOnOff);
    LFOParamType record;
    chainLfoRight[currentChain]->getParams (&record);
    const bool change = size != chainDelayTime[currentChain] || on != chainLfoOn[currentChain]
                     || (on == 1 && (rate != record.frequency || depth != record.depth || spread != record.phaseOffset));
    if (! change)
        return;

    currentChain = 1 - currentChain;
    const int c = currentChain;
    const LFOParamType left { rate, 0.0f, depth, 1.0f };
    const LFOParamType right { rate, spread, depth, 1.0f };
    chainLfoLeft[c]->setParams (&left);
    chainLfoLeft[c]->reset();
    chainLfoRight[c]->setParams (&right);
    chainLfoRight[c]->reset();
    chainDelayTime[c] = size;
    chainLfoOn[c] = on;
    bodyLeft[c]->reset();
    presenceLeft[c]->reset();
    bodyRight[c]->reset();
    presenceRight[c]->reset();
    brillianceLeft[c]->reset();
    bassLeft[c]->reset();
    brillianceRight[c]->reset();
    bassRight[c]->reset();
    chainStep = -chainStep;
}

void AudioFX::renderChainTimes (int chain, float* left, float* right, int n) noexcept
{
    if (chainLfoOn[chain] != 0)
    {
        LFOpar::renderPair (*chainLfoLeft[chain], left, *chainLfoRight[chain], right, n);
        if (chain == currentChain)
        {
            const float rate = plain (pLfoFrequency);
            lfoDisplacement[0].store (left[0] * (float) chainLfoOn[chain] * rate, std::memory_order_relaxed);
            lfoDisplacement[1].store (right[0] * (float) chainLfoOn[chain] * rate, std::memory_order_relaxed);
        }
        const float on = (float) chainLfoOn[chain];
        const float base = chainDelayTime[chain];
        for (int i = 0; i < n; ++i)
        {
            left[i] = left[i] * on + base;
            right[i] = right[i] * on + base;
        }
    }
    else
    {
        // An idle LFO would only be multiplied by 0; its phase restarts when it is switched on.
        BlockOps::fill (left, chainDelayTime[chain], n);
        BlockOps::fill (right, chainDelayTime[chain], n);
        if (chain == currentChain)
        {
            lfoDisplacement[0].store (0.0f, std::memory_order_relaxed);
            lfoDisplacement[1].store (0.0f, std::memory_order_relaxed);
        }
    }
}

void AudioFX::renderChains (int n) noexcept
{
    const float k = 13.0f / sampleRate;
    const float phaseLeft = plain (pPhaseLeft);
    const float phaseRight = plain (pPhaseRight);
    const float* fb = block[bFeedback];
    const float* inL = block[bChainInL];
    const float* inR = block[bChainInR];
    const int cur = currentChain;
    const int old = 1 - cur;
    float* s = dcBlockerState;
    auto highPass = [k] (float x, float& state)
    {
        const float d = (x - state) * k;
        const float lp = state + d;
        state = lp + d;
        return x - lp;
    };

    // The loop writes each line one sample at a time, but a read never reaches further forward
    // than its delay: while a chunk is no longer than the shortest delay (in whole samples), all
    // of its reads are of samples written before the chunk. So each chunk reads its delays as one
    // vector block, runs the feedback and high-pass per sample, then writes its samples as blocks.
    // The values are exactly those of the sample-by-sample loop.
    if (chainPosition == (float) currentChain)
    {
        const float* tL = block[bTimeCurL];
        const float* tR = block[bTimeCurR];
        Delay4pInterpolated& dl = *chainDelayLeft[cur];
        Delay4pInterpolated& dr = *chainDelayRight[cur];
        Delay4pInterpolated& ol = *chainDelayLeft[old];
        Delay4pInterpolated& orr = *chainDelayRight[old];
        float* wetL = block[cur == 0 ? bWet0L : bWet1L];
        float* wetR = block[cur == 0 ? bWet0R : bWet1R];
        float* yL = block[bTmp0];
        float* yR = block[bTmp1];
        float* hL = block[bD0];
        float* hR = block[bD1];
        const int chunk = std::max (1, std::min (dl.minDelaySamples (tL, n), dr.minDelaySamples (tR, n)));
        // Steady on one chain the four high-pass states run in step; the current chain's pair (2, 3)
        // is the one that carries on from a crossfade.
        float sL = s[2], sR = s[3];
        for (int start = 0; start < n; start += chunk)
        {
            const int m = std::min (chunk, n - start);
            dl.readAhead (yL + start, m, tL + start);
            dr.readAhead (yR + start, m, tR + start);
            for (int i = start; i < start + m; ++i)
            {
                const float wL = phaseLeft * yR[i];
                const float wR = phaseRight * yL[i];
                hL[i] = highPass (fb[i] * wL + inL[i], sL);
                hR[i] = highPass (fb[i] * wR + inR[i], sR);
                wetL[i] = wL;
                wetR[i] = wR;
            }
            dl.writeSamples (hL + start, m);
            dr.writeSamples (hR + start, m);
            ol.writeSamples (hL + start, m);
            orr.writeSamples (hR + start, m);
        }
        s[0] = s[2] = sL;
        s[1] = s[3] = sR;
    }
    else
    {
        const float* toL = block[bTimeOldL];
        const float* toR = block[bTimeOldR];
        const float* tcL = block[bTimeCurL];
        const float* tcR = block[bTimeCurR];
        Delay4pInterpolated& odl = *chainDelayLeft[old];
        Delay4pInterpolated& odr = *chainDelayRight[old];
        Delay4pInterpolated& cdl = *chainDelayLeft[cur];
        Delay4pInterpolated& cdr = *chainDelayRight[cur];
        float* owL = block[old == 0 ? bWet0L : bWet1L];
        float* owR = block[old == 0 ? bWet0R : bWet1R];
        float* cwL = block[cur == 0 ? bWet0L : bWet1L];
        float* cwR = block[cur == 0 ? bWet0R : bWet1R];
        float* position = block[bPosition];
        float* oyL = block[bTmp0];
        float* oyR = block[bTmp1];
        float* cyL = block[bTmp2];
        float* cyR = block[bTmp3];
        float* ohL = block[bD0];
        float* ohR = block[bD1];
        float* chL = block[bD2];
        float* chR = block[bD3];
        const int chunk = std::max (1, std::min ({ odl.minDelaySamples (toL, n), odr.minDelaySamples (toR, n),
                                                   cdl.minDelaySamples (tcL, n), cdr.minDelaySamples (tcR, n) }));
        float s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
        float pos = chainPosition;
        for (int start = 0; start < n; start += chunk)
        {
            const int m = std::min (chunk, n - start);
            odl.readAhead (oyL + start, m, toL + start);
            odr.readAhead (oyR + start, m, toR + start);
            cdl.readAhead (cyL + start, m, tcL + start);
            cdr.readAhead (cyR + start, m, tcR + start);
            for (int i = start; i < start + m; ++i)
            {
                const float owl = phaseLeft * oyR[i], owr = phaseRight * oyL[i];
                const float cwl = phaseLeft * cyR[i], cwr = phaseRight * cyL[i];
                ohL[i] = highPass (fb[i] * owl + inL[i], s0);
                ohR[i] = highPass (fb[i] * owr + inR[i], s1);
                chL[i] = highPass (fb[i] * cwl + inL[i], s2);
                chR[i] = highPass (fb[i] * cwr + inR[i], s3);
                owL[i] = owl;
                owR[i] = owr;
                cwL[i] = cwl;
                cwR[i] = cwr;
                pos = std::min (1.0f, pos + chainStep);
                if (pos <= 0.0f)
                    pos = 0.0f;
                position[i] = pos;
            }
            odl.writeSamples (ohL + start, m);
            odr.writeSamples (ohR + start, m);
            cdl.writeSamples (chL + start, m);
            cdr.writeSamples (chR + start, m);
        }
        chainPosition = pos;
        s[0] = s0; s[1] = s1; s[2] = s2; s[3] = s3;
    }
}

void AudioFX::colourChains (int n, bool fading) noexcept
{
    const float* colour = block[bColour];
    if (! fading)
    {
        // One sounding chain: its two sides through the staggered four-stage loop.
        const int c = currentChain;
        float* w[2] = { block[c == 0 ? bWet0L : bWet1L], block[c == 0 ? bWet0R : bWet1R] };
        const float* in[2] = { w[0], w[1] };
        float* eq[2] = { block[bTmp0], block[bTmp3] };
        ShelvingFilter* const bass[2] = { bassLeft[c].get(), bassRight[c].get() };
        ParametricEQBand* const body[2] = { bodyLeft[c].get(), bodyRight[c].get() };
        ParametricEQBand* const presence[2] = { presenceLeft[c].get(), presenceRight[c].get() };
        ShelvingFilter* const brilliance[2] = { brillianceLeft[c].get(), brillianceRight[c].get() };
        if (ColourPipeline::render (bass, body, presence, brilliance, in, eq, n))
        {
            BlockOps::lerp (w[0], w[0], eq[0], colour, n);
            BlockOps::lerp (w[1], w[1], eq[1], colour, n);
            return;
        }
    }

    // Lanes 0 and 1 carry chain 0's sides, lanes 2 and 3 chain 1's; only sounding chains run.
    const bool run[2] = { fading || currentChain == 0, fading || currentChain == 1 };
    float* inter = block[bInterleaved];
    const float* wet[4] = { block[bWet0L], block[bWet0R], block[bWet1L], block[bWet1R] };
    for (int lane = 0; lane < 4; ++lane)
        if (run[lane / 2])
            for (int i = 0; i < n; ++i)
                inter[4 * i + lane] = wet[lane][i];

    auto pick = [&run] (auto& left, auto& right)
    {
        using T = typename std::remove_reference<decltype (*left[0])>::type;
        T* lanes[4] = { run[0] ? left[0].get() : nullptr, run[0] ? right[0].get() : nullptr,
                        run[1] ? left[1].get() : nullptr, run[1] ? right[1].get() : nullptr };
        return std::array<T*, 4> { lanes[0], lanes[1], lanes[2], lanes[3] };
    };
    ShelvingFilter::renderInterleaved (pick (bassLeft, bassRight).data(), inter, n);
    ParametricEQBand::renderInterleaved (pick (bodyLeft, bodyRight).data(), inter, n);
    ParametricEQBand::renderInterleaved (pick (presenceLeft, presenceRight).data(), inter, n);
    ShelvingFilter::renderInterleaved (pick (brillianceLeft, brillianceRight).data(), inter, n);

    // wet = eq * colour + wet * (1 - colour), per sounding lane.
    float* eq = block[bTmp0];
    for (int lane = 0; lane < 4; ++lane)
    {
        if (! run[lane / 2])
            continue;
        for (int i = 0; i < n; ++i)
            eq[i] = inter[4 * i + lane];
        float* w = const_cast<float*> (wet[lane]);
        BlockOps::lerp (w, w, eq, colour, n);
    }
}

void AudioFX::renderAudio (int numSamples)
{
    if (numSamples <= 0)
        return;
    const int n = std::min (numSamples, blockSize);
    juce::ScopedNoDenormals noDenormals;

    // 1. Changed parameters, in index order; the flag is cleared before the value is read.
    if (processor != nullptr)
        for (int i = 0; i < numParams; ++i)
            if (auto* parameter = processor->getParameterObject (i); parameter != nullptr && parameter->takeChanged())
                updateParameters (i, false);
    if ((numInputChannels >= 2) != tiltStereo)
        applyTilt (resetRequested.load() && ! hasSoundSinceReset);

    // 2. Reset and mute. A reset of an engine that is sounding waits for a 20 ms fade-out.
    const bool mute = muteRequested.load (std::memory_order_acquire);
    if (hardResetPending)
    {
        hardResetPending = false;
        resetStateMachine();
        outputSmoother->setTarget (0.0f, true);
    }
    if (resetRequested.load())
    {
        if (! hasSoundSinceReset || outputSmoother->current == 0.0f)
        {
            const bool interrupted = hasSoundSinceReset;
            resetStateMachine();
            resetFading = false;
            if (interrupted)
            {
                inputFade.setTarget (0.0f, true);
                inputFade.setTarget (1.0f, false);
            }
        }
        else
        {
            resetFading = true;
        }
    }
    const float level = (mute || resetFading) ? 0.0f : 1.0f;
    if (level != outputSmoother->target || mute != muteApplied)
    {
        outputSmoother->setTarget (level, false);
        muteApplied = mute;
    }

    // 3.-8. Input, denormal guard, gain and tilt, input peaks, mid/side, guard.
    float* L = block[bL];
    float* R = block[bR];
    const bool stereoIn = numInputChannels >= 2 && inputs[1] != nullptr;
    if (numInputChannels >= 1 && inputs[0] != nullptr)
        BlockOps::copyFinite (L, inputs[0], n);
    else
        BlockOps::fill (L, 0.0f, n);
    if (stereoIn)
        BlockOps::copyFinite (R, inputs[1], n);
    else
        std::memcpy (R, L, (size_t) n * sizeof (float));
    BlockOps::denormalGuard (L, n);
    BlockOps::denormalGuard (R, n);
    ramp (pTilt, 0, block[bRampA], n);
    ramp (pTilt, 1, block[bRampB], n);
    if (inputFade.step != 0.0f)
    {
        inputFade.getSmoothedValueBlock (block[bTmp0], n);
        BlockOps::mul (block[bRampA], block[bRampA], block[bTmp0], n);
        BlockOps::mul (block[bRampB], block[bRampB], block[bTmp0], n);
    }
    BlockOps::mul (L, L, block[bRampA], n);
    BlockOps::mul (R, R, block[bRampB], n);
    raisePeak (inputLeft, BlockOps::peakMagnitude (L, n));
    if (! stereoIn)
    {
        peakLevels[inputRight].store (peakLevels[inputLeft].load (std::memory_order_relaxed), std::memory_order_relaxed);
    }
    else
    {
        raisePeak (inputRight, BlockOps::peakMagnitude (R, n));
        ramp (pMS, 0, block[bRampA], n);
        ramp (pMS, 1, block[bRampB], n);
        BlockOps::midSide (L, R, block[bRampA], block[bRampB], n);
    }
    BlockOps::denormalGuard (L, n);
    BlockOps::denormalGuard (R, n);

    // 9.-10. Panning and the chain input.
    renderPanning (n);
    ramp (pPanWetInvert, 0, block[bRampA], n);
    // mirroredLeft is normalRight and mirroredRight is normalLeft.
    BlockOps::lerp (block[bChainInL], block[bNormalR], block[bNormalL], block[bRampA], n);
    BlockOps::lerp (block[bChainInR], block[bNormalL], block[bNormalR], block[bRampA], n);

    // 11.-15. Chains.
    switchChainIfNeeded();
    const bool fading = chainPosition != (float) currentChain;
    if (fading)
        renderChainTimes (1 - currentChain, block[bTimeOldL], block[bTimeOldR], n);
    renderChainTimes (currentChain, block[bTimeCurL], block[bTimeCurR], n);
    ramp (pColourOnOff, 0, block[bColour], n);
    ramp (pFeedback, 0, block[bFeedback], n);
    renderChains (n);
    colourChains (n, fading);
    float* wetL = block[bTmp1];
    float* wetR = block[bTmp2];
    if (fading)
    {
        BlockOps::lerp (wetL, block[bWet0L], block[bWet1L], block[bPosition], n);
        BlockOps::lerp (wetR, block[bWet0R], block[bWet1R], block[bPosition], n);
    }
    else
    {
        wetL = block[currentChain == 0 ? bWet0L : bWet1L];
        wetR = block[currentChain == 0 ? bWet0R : bWet1R];
    }

    // 16.-18. Dry path, mix, mute.
    float* dryL = block[bNormalL];
    float* dryR = block[bNormalR];
    ramp (pPanDryBypass, 0, block[bRampA], n);
    BlockOps::lerp (dryL, block[bNormalL], L, block[bRampA], n);
    BlockOps::lerp (dryR, block[bNormalR], R, block[bRampA], n);
    ramp (pWetGain, 0, block[bRampA], n);
    ramp (pDryOnOff, 0, block[bRampB], n);
    float* outL = block[bL];
    float* outR = block[bR];
    BlockOps::mulAdd (outL, wetL, block[bRampA], dryL, block[bRampB], n);
    BlockOps::mulAdd (outR, wetR, block[bRampA], dryR, block[bRampB], n);
    outputSmoother->getSmoothedValueBlock (block[bRampA], n);
    BlockOps::mul (outL, outL, block[bRampA], n);
    BlockOps::mul (outR, outR, block[bRampA], n);

    // Safety net: a block that overflowed is dropped and the state cleared, so nothing non-finite
    // can stay in the feedback loop or the filters.
    if (! BlockOps::allFinite (outL, n) || ! BlockOps::allFinite (outR, n))
    {
        BlockOps::fill (outL, 0.0f, n);
        BlockOps::fill (outR, 0.0f, n);
        hardResetPending = true;
    }
    hasSoundSinceReset = true;

    // 19. Output and output peaks; written only now, so input and output may share memory.
    if (numOutputChannels >= 2 && outputs[0] != nullptr && outputs[1] != nullptr)
    {
        std::memcpy (outputs[0], outL, (size_t) n * sizeof (float));
        std::memcpy (outputs[1], outR, (size_t) n * sizeof (float));
        raisePeak (outputLeft, BlockOps::peakMagnitude (outL, n));
        raisePeak (outputRight, BlockOps::peakMagnitude (outR, n));
    }
    else if (numOutputChannels == 1 && outputs[0] != nullptr)
    {
        BlockOps::mean (outputs[0], outL, outR, n);
        raisePeak (outputLeft, BlockOps::peakMagnitude (outputs[0], n));
        peakLevels[outputRight].store (peakLevels[outputLeft].load (std::memory_order_relaxed), std::memory_order_relaxed);
    }
}
