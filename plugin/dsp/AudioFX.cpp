#include "dsp/AudioFX.h"

#include "dsp/BlockOps.h"
#include "dsp/ChainFeedback.h"
#include "dsp/ColourPipeline.h"
#include "dsp/DspMath.h"
#include "processor/PluginProcessorCommons.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
namespace P = AudioFXParameterDEF;
constexpr int blockSize = AudioFXCommons::maxBlockSize;

// Length of a crossfade between the two chains.
constexpr float defaultChainFadeTime = 0.2f;
// Rate of the output mute ramp and of the input fade-in after a reset: 20 ms.
constexpr float muteRampRate = 50.0f;
// The chain input high-pass has k = 13 / sample rate: a corner of about 4.1 Hz.
constexpr float highPassCornerFactor = 13.0f;
// The number of passes for the feedback to fall by 60 dB is ln(0.001) / ln(gain).
constexpr float lnMinus60Decibels = -6.9077554f;
// The high-pass's state moves by 2k a sample, so what it holds falls by 60 dB in
// ln(1000) / (2 x 13) seconds at any rate; it keeps sounding after the echoes are gone.
constexpr float highPassSettleTime = -lnMinus60Decibels / (2.0f * highPassCornerFactor);
// dB to the exponent of 10 for an amplitude: a twentieth of a decade per dB.
constexpr float decadesPerDecibel = 0.05f;
// Parameter units to engine units.
constexpr float secondsPerMillisecond = 0.001f;
constexpr float perPercent = 0.01f;
constexpr float lfoDepthPerPercent = 0.001f;
constexpr float lfoSpreadCyclesPerPercent = 0.005f; // 100 % puts the right LFO half a cycle ahead
constexpr float midSideWeightPerPercent = 0.005f;   // MS 100 % gives 0.5 and 0.5: no change
constexpr float bandDecibelsPerPercent = 0.18f;     // body and presence reach 18 dB at 100 %
// Delay panning: each dB of a path's attenuation delays it by 73 us, up to 50 dB (3.65 ms).
constexpr float panSecondsPerDecibel = 0.000073f;
constexpr float panMaxDecibels = 50.0f;
// The panning delays reach back 3.65 ms at most: their rings need 16384 samples up to rates of
// 3 MHz (the chains keep the long ring). Four short rings stay in the caches; long ones would be
// fetched from memory again at every pass of the write position.
constexpr int panRingLength = 16384;
static_assert (Delay4pInterpolated::longestDelayFor (panRingLength) > panMaxDecibels * panSecondsPerDecibel * 3.0e6f);
}

AudioFX::Chain::Chain()
    : chainDelayLeft (std::make_unique<Delay4pInterpolated>()),
      chainDelayRight (std::make_unique<Delay4pInterpolated>()),
      chainLfoLeft (std::make_unique<LFOpar>()),
      chainLfoRight (std::make_unique<LFOpar>()),
      brillianceLeft (std::make_unique<ShelvingFilter>()),
      bassLeft (std::make_unique<ShelvingFilter>()),
      brillianceRight (std::make_unique<ShelvingFilter>()),
      bassRight (std::make_unique<ShelvingFilter>()),
      bodyLeft (std::make_unique<ParametricEQBand>()),
      presenceLeft (std::make_unique<ParametricEQBand>()),
      bodyRight (std::make_unique<ParametricEQBand>()),
      presenceRight (std::make_unique<ParametricEQBand>())
{
}

void AudioFX::Chain::startLfos (const LfoSettings& lfo)
{
    const LFOParamType left { lfo.rate, 0.0f, lfo.depth, 1.0f };
    const LFOParamType right { lfo.rate, lfo.spread, lfo.depth, 1.0f };
    chainLfoLeft->setParams (&left);
    chainLfoLeft->reset();
    chainLfoRight->setParams (&right);
    chainLfoRight->reset();
}

void AudioFX::Chain::resetFilters()
{
    bodyLeft->reset();
    presenceLeft->reset();
    bodyRight->reset();
    presenceRight->reset();
    brillianceLeft->reset();
    bassLeft->reset();
    brillianceRight->reset();
    bassRight->reset();
}

std::array<std::unique_ptr<Delay4pInterpolated>, 8> AudioFX::createPanDelays()
{
    std::array<std::unique_ptr<Delay4pInterpolated>, 8> delays;
    for (auto& d : delays)
        d = std::make_unique<Delay4pInterpolated> (panRingLength);
    return delays;
}

AudioFX::AudioFX() : chainFadeTime (defaultChainFadeTime)
{
    chainStep = -1.0f / (getSampleRate() * chainFadeTime);
    scratchMemory.assign ((size_t) numBlocks * blockSize + 4 + 4, 0.0f);
    auto address = reinterpret_cast<std::uintptr_t> (scratchMemory.data());
    float* base = scratchMemory.data() + ((16 - (address & 15)) & 15) / sizeof (float);
    for (int b = 0; b < numBlocks; ++b)
        block[b] = base + (size_t) b * blockSize;
    for (int r = 0; r < numRamps; ++r)
        ramps[r].values = block[bRamps + r];
    dcBlockerState = base + (size_t) numBlocks * blockSize;

    brillianceParams.type = 0;
    bassParams.type = 1;

    outputSmoother = std::make_unique<ValueSmoother>();
    outputSmoother->rate = muteRampRate;
    outputSmoother->sampleRate = getSampleRate();
    outputSmoother->current = outputSmoother->target = 1.0f;
    outputSmoother->step = 0.0f;
    inputFade.rate = muteRampRate;
    inputFade.sampleRate = getSampleRate();
    inputFade.current = inputFade.target = 1.0f;
}

AudioFX::~AudioFX() = default;

const AudioFXParameter* AudioFX::lookUpParameter (int index) const noexcept
{
    return processor != nullptr ? processor->getParameterObject (index) : nullptr;
}

AudioFX::LfoSettings AudioFX::readLfoSettings() const noexcept
{
    return { plain (P::LFO_frequency), plain (P::LFO_amount) * lfoDepthPerPercent,
             plain (P::LFO_phase_spread) * lfoSpreadCyclesPerPercent };
}

int AudioFX::rampSlot (int index, int position) noexcept
{
    // The smoothers the engine drives, in parameter order; the mute ramp takes the last slot.
    switch (index)
    {
        case P::tilt:           return 0 + position;
        case P::MS:             return 2 + position;
        case P::pan:            return 4 + position; // gains 0 to 3, delay times 4 to 7
        case P::pan_delay:      return 12;
        case P::feedback:       return 13;
        case P::Colour_on_off:  return 14;
        case P::dry_on_off:     return 15;
        case P::wet_gain:       return 16;
        case P::pan_dry_bypass: return 17;
        case P::pan_wet_invert: return 18;
        default:                return numRamps - 1;
    }
}

const float* AudioFX::ramp (int index, int position, int n) noexcept
{
    return rampInto (smoother (index, position), ramps[rampSlot (index, position)], n);
}

const float* AudioFX::rampInto (ValueSmoother& s, Ramp& r, int n) noexcept
{
    if (s.rate == 0.0f || s.step == 0.0f)
    {
        // What getSmoothedValueBlock gives for a resting smoother: its value, n times.
        uint32_t bits;
        std::memcpy (&bits, &s.current, sizeof bits);
        if (r.filled < n || r.valueBits != bits)
        {
            BlockOps::fill (r.values, s.current, n);
            r.valueBits = bits;
            r.filled = n;
        }
    }
    else
    {
        s.getSmoothedValueBlock (r.values, n);
        r.filled = 0;
    }
    return r.values;
}

void AudioFX::initStateMachine()
{
    for (int i = 0; i < P::numParameters; ++i)
        parameterCache[(size_t) i] = lookUpParameter (i);
    for (auto& chain : chains)
    {
        chain.brillianceLeft->setType (0);
        chain.brillianceRight->setType (0);
        chain.bassLeft->setType (1);
        chain.bassRight->setType (1);
    }
    currentChain = 0;
    chainPosition = 0.0f;
    chainFadeTime = defaultChainFadeTime;
    chains[0].brillianceLeft->getParams (&brillianceParams);
    chains[0].bassLeft->getParams (&bassParams);
    chains[0].bodyLeft->getParams (&bodyParams);
    chains[0].presenceLeft->getParams (&presenceParams);
    chainStep = -1.0f / (getSampleRate() * chainFadeTime);

    // A chain whose LFO starts on must move by the current LFO settings from the first block,
    // not by the LFO's construction defaults (1 Hz at full depth).
    const LfoSettings lfo = readLfoSettings();
    for (auto& chain : chains)
        chain.startLfos (lfo);
    tiltStereo = getNumInputChannels() >= 2;
    resetRequested.store (true);
}

void AudioFX::applyTilt (bool jump)
{
    const float g = plain (P::gain) * decadesPerDecibel;
    tiltStereo = getNumInputChannels() >= 2;
    const float t = tiltStereo ? plain (P::tilt) * decadesPerDecibel : 0.0f;
    smoother (P::tilt, 0).setTarget (std::pow (10.0f, g - t), jump);
    smoother (P::tilt, 1).setTarget (std::pow (10.0f, g + t), jump);
}

void AudioFX::applyPanning (bool jump)
{
    const float panDelay = plain (P::pan_delay);
    smoother (P::pan_delay, 0).setTarget (panDelay, jump);

    float p = plain (P::pan);
    if (panDelay > 0.5f)
        p = p * std::sqrt (std::fabs (p));
    const float w = plain (P::width) * perPercent;
    const float a = std::clamp (p - w, -1.0f, 1.0f);
    const float b = std::clamp (p + w, -1.0f, 1.0f);
    const float u[4] = { 1.0f - std::max (0.0f, a), 1.0f + std::min (0.0f, a),
                         1.0f - std::max (0.0f, b), 1.0f + std::min (0.0f, b) };
    const float N = 0.8f * (1.0f + w / 4.0f) / (1.0f + (1.0f + w) * (2.0f - std::fabs (a) - std::fabs (b)) / 4.0f);
    for (int k = 0; k < 4; ++k)
    {
        smoother (P::pan, k).setTarget (u[k] * N, jump);
        // A silent path (no gain at all) gets the longest delay.
        const float attenuation = std::min (panMaxDecibels, std::fabs (juce::Decibels::gainToDecibels (u[k])));
        smoother (P::pan, 4 + k).setTarget (attenuation * panSecondsPerDecibel, jump);
    }
}

template <typename Filter, typename Params>
void AudioFX::setFilters (std::unique_ptr<Filter> Chain::* left, std::unique_ptr<Filter> Chain::* right, const Params& params)
{
    // Left chain 0, left chain 1, right chain 0, right chain 1.
    for (auto side : { left, right })
        for (auto& chain : chains)
            (chain.*side)->setParams (&params);
}

void AudioFX::applyColourShelves (int index)
{
    const float v = plain (index) * perPercent;
    if (index == P::bass)
    {
        bassParams.order = 1.0f;
        bassParams.type = 1;
        bassParams.frequency = v < 0.0f ? 20.0f - 180.0f * v : 100.0f;
        bassParams.gainDB = v < 0.0f ? -90.0f : 12.0f * v;
        setFilters (&Chain::bassLeft, &Chain::bassRight, bassParams);
    }
    else
    {
        brillianceParams.order = 1.0f;
        brillianceParams.type = 0;
        brillianceParams.frequency = v < 0.0f ? 3000.0f + 17.0f * std::pow (1000.0f, v + 1.0f) : 10000.0f;
        brillianceParams.gainDB = v < 0.0f ? -60.0f : 12.0f * v;
        setFilters (&Chain::brillianceLeft, &Chain::brillianceRight, brillianceParams);
    }
}

void AudioFX::applyColourBands (int index)
{
    const bool isBody = index == P::body;
    auto& record = isBody ? bodyParams : presenceParams;
    record.frequency = isBody ? 400.0f : 3000.0f;
    record.bandwidth = 0.4f;
    record.gainDB = plain (index) * bandDecibelsPerPercent;
    record.spare = 0.0f;
    if (isBody)
        setFilters (&Chain::bodyLeft, &Chain::bodyRight, record);
    else
        setFilters (&Chain::presenceLeft, &Chain::presenceRight, record);
}

void AudioFX::setAllFilters()
{
    setFilters (&Chain::bassLeft, &Chain::bassRight, bassParams);
    setFilters (&Chain::brillianceLeft, &Chain::brillianceRight, brillianceParams);
    setFilters (&Chain::bodyLeft, &Chain::bodyRight, bodyParams);
    setFilters (&Chain::presenceLeft, &Chain::presenceRight, presenceParams);
}

void AudioFX::updateParameters (int index, bool init)
{
    switch (index)
    {
        case P::gain:
            if (! init)
                applyTilt (false);
            break;
        case P::tilt:
            applyTilt (init);
            break;
        case P::MS:
        {
            const float ms = plain (P::MS);
            smoother (P::MS, 0).setTarget (std::min (100.0f, 200.0f - ms) * midSideWeightPerPercent, init);
            smoother (P::MS, 1).setTarget (std::min (100.0f, ms) * midSideWeightPerPercent, init);
            break;
        }
        case P::pan:
        case P::width:
            if (! init)
                applyPanning (false);
            break;
        case P::pan_delay:
            applyPanning (init);
            break;
        case P::size:
            if (init)
                chainDelayTime[0] = chainDelayTime[1] = plain (P::size) * secondsPerMillisecond;
            break;
        case P::feedback:
            smoother (P::feedback, 0).setTarget (plain (P::feedback) * perPercent, init);
            break;
        case P::LFO_on_off:
            if (init)
                chainLfoOn[0] = chainLfoOn[1] = (int32_t) plain (P::LFO_on_off);
            break;
        case P::bass:
        case P::brilliance:
            applyColourShelves (index);
            break;
        case P::body:
        case P::presence:
            applyColourBands (index);
            break;
        case P::Colour_on_off:
        case P::dry_on_off:
        case P::pan_dry_bypass:
        case P::pan_wet_invert:
            // Switches whose smoother carries the plain value as a weight.
            smoother (index, 0).setTarget (plain (index), init);
            break;
        case P::wet_on_off:
        case P::wet_gain:
            if (index == P::wet_gain || ! init)
                smoother (P::wet_gain, 0).setTarget (std::pow (DspMath::gainPerDecibel, plain (P::wet_gain)) * plain (P::wet_on_off), init);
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
    const float size = plain (P::size) * secondsPerMillisecond;
    const float g = plain (P::feedback) * perPercent;
    float swing = 0.0f;
    if (plain (P::LFO_on_off) > 0.5f)
    {
        const float depth = plain (P::LFO_amount) * lfoDepthPerPercent;
        swing = 2.0f * depth * depth / std::max (plain (P::LFO_frequency), 0.1f);
    }
    const float perPass = size + swing;
    const float passes = lnMinus60Decibels / std::log (g + 1.0e-7f);
    const float panDelay = panMaxDecibels * panSecondsPerDecibel;
    return panDelay + perPass * (1.0f + passes) + highPassSettleTime;
}

void AudioFX::setSampleRate (int newSampleRate)
{
    const float rate = static_cast<float> (newSampleRate);
    const float oldRate = getSampleRate();
    if (rate == oldRate || ! (rate > 0.0f))
        return;
    chainStep = chainStep * oldRate / rate;
    sampleRate.store (rate, std::memory_order_relaxed);
    for (auto& list : smoothers)
        for (auto& s : list)
            s->sampleRate = rate;
    resetRequested.store (true);
    for (auto& d : panDelays)
        d->changeSamplingFreq (rate);
    for (auto& chain : chains)
        chain.forEachBlock ([rate] (auto& b) { b.changeSamplingFreq (rate); });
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
    for (auto& chain : chains)
        chain.forEachBlock ([] (auto& b) { b.reset(); });
    std::fill (scratchMemory.begin(), scratchMemory.end(), 0.0f);
    for (auto& r : ramps)
        r.filled = 0;
    idleChainLag = 0;
    hasSoundSinceReset = false;
    resetRequested.store (false);
}

void AudioFX::applyChangedParameters() noexcept
{
    // In index order; each flag is cleared before its value is read. Only after a parameter has
    // noted a change: most blocks have none.
    if (processor != nullptr && processor->takeParameterChanges())
        for (int i = 0; i < P::numParameters; ++i)
            if (auto* parameter = processor->getParameterObject (i); parameter != nullptr && parameter->takeChanged())
                updateParameters (i, false);
    // A host that changes the input layout after construction changes what tilt does.
    if ((getNumInputChannels() >= 2) != tiltStereo)
        applyTilt (resetRequested.load() && ! hasSoundSinceReset);
}

void AudioFX::handleResetAndMute() noexcept
{
    // A reset of an engine that is sounding waits for a 20 ms fade-out, so it cannot click.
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
}

void AudioFX::renderInput (int n) noexcept
{
    // Input (non-finite samples become 0), denormal guard, gain and tilt; input peaks; mid/side
    // and the denormal guard again. A mono input feeds both sides.
    float* L = block[bL];
    float* R = block[bR];
    const int numInputs = getNumInputChannels();
    const bool stereoIn = numInputs >= 2 && inputs[1] != nullptr;
    const float* inL = inputs[0];
    if (numInputs < 1 || inL == nullptr)
    {
        BlockOps::fill (L, 0.0f, n);
        inL = L;
    }
    const float* gainL = ramp (P::tilt, 0, n);
    const float* gainR = ramp (P::tilt, 1, n);
    if (inputFade.step != 0.0f)
    {
        inputFade.getSmoothedValueBlock (block[bTmp0], n);
        BlockOps::mul (block[bRampA], gainL, block[bTmp0], n);
        BlockOps::mul (block[bRampB], gainR, block[bTmp0], n);
        gainL = block[bRampA];
        gainR = block[bRampB];
    }
    // Right first: with no input, L holds the zeros both read.
    BlockOps::guardedInput (R, stereoIn ? inputs[1] : inL, gainR, n);
    BlockOps::guardedInput (L, inL, gainL, n);
    raisePeak (Peak::inputLeft, BlockOps::peakMagnitude (L, n));
    if (! stereoIn)
    {
        copyPeak (Peak::inputLeft, Peak::inputRight);
        BlockOps::denormalGuard (L, n);
        BlockOps::denormalGuard (R, n);
    }
    else
    {
        raisePeak (Peak::inputRight, BlockOps::peakMagnitude (R, n));
        BlockOps::guardedMidSide (L, R, ramp (P::MS, 0, n), ramp (P::MS, 1, n), n);
    }
}

void AudioFX::renderPanning (int n) noexcept
{
    float* L = block[bL];
    float* R = block[bR];
    const float* g[4];
    for (int k = 0; k < 4; ++k)
        g[k] = ramp (P::pan, k, n);
    const float* w = ramp (P::pan_delay, 0, n);

    const float panDelay = plain (P::pan_delay);
    const bool delayMode = panDelay == 1.0f && w[0] > 0.999f;
    const bool levelMode = panDelay == 0.0f && w[0] < 0.001f;

    float* normalL = block[bNormalL];
    float* normalR = block[bNormalR];
    if (! levelMode)
    {
        const float* d[4];
        bool restingDelays = true;
        for (int k = 0; k < 4; ++k)
        {
            // Resting before this block's ramp, so the whole block has the one value.
            const ValueSmoother& s = smoother (P::pan, 4 + k);
            restingDelays = restingDelays && (s.rate == 0.0f || s.step == 0.0f);
            d[k] = ramp (P::pan, 4 + k, n);
        }
        // Lines 4 to 7 would carry the mirrored mix: the same paths with the sides exchanged, so
        // their reads would equal the reads of lines 1, 0, 3 and 2. The mirrored pair is taken as
        // the normal pair exchanged instead, and as nothing ever reads lines 4 to 7 they are not
        // written either.
        for (int k = 0; k < 4; ++k)
            panDelays[(size_t) k]->writeProducts (k < 2 ? L : R, g[k], n);
        // Steady delay panning: each side is two reads at fixed delays, added in the same pass.
        if (delayMode && restingDelays
            && Delay4pInterpolated::readConstantSum (*panDelays[0], d[0][0], *panDelays[2], d[2][0], normalL, n)
            && Delay4pInterpolated::readConstantSum (*panDelays[1], d[1][0], *panDelays[3], d[3][0], normalR, n))
            return;
        float* r[4] = { block[bTmp0], block[bTmp1], block[bTmp2], block[bTmp3] };
        for (int k = 0; k < 4; ++k)
            panDelays[(size_t) k]->readSamples (r[k], n, d[k]);
        if (delayMode)
        {
            BlockOps::add (normalL, r[0], r[2], n);
            BlockOps::add (normalR, r[1], r[3], n);
        }
        else
        {
            float* delayed = block[bD0];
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
}

void AudioFX::renderChainInput (int n) noexcept
{
    // The chains take a blend of the normal and the mirrored pair; the mirrored pair is the
    // normal pair exchanged (mirroredLeft is normalRight, mirroredRight is normalLeft).
    const float* invert = ramp (P::pan_wet_invert, 0, n);
    BlockOps::lerp (block[bChainInL], block[bNormalR], block[bNormalL], invert, n);
    BlockOps::lerp (block[bChainInR], block[bNormalL], block[bNormalR], invert, n);
}

void AudioFX::switchChainIfNeeded() noexcept
{
    if (chainPosition != (float) currentChain)
        return;
    const LfoSettings lfo = readLfoSettings();
    const float size = plain (P::size) * secondsPerMillisecond;
    const int32_t on = (int32_t) plain (P::LFO_on_off);
    LFOParamType record;
    chains[currentChain].chainLfoRight->getParams (&record);
    const bool change = size != chainDelayTime[currentChain] || on != chainLfoOn[currentChain]
                     || (on == 1 && (lfo.rate != record.frequency || lfo.depth != record.depth || lfo.spread != record.phaseOffset));
    if (! change)
        return;

    catchUpIdleChain (lfo, size, on);
    currentChain = 1 - currentChain;
    Chain& chain = chains[currentChain];
    chain.startLfos (lfo);
    chainDelayTime[currentChain] = size;
    chainLfoOn[currentChain] = on;
    chain.resetFilters();
    chainStep = -chainStep;
}

void AudioFX::catchUpIdleChain (const LfoSettings& lfo, float size, int32_t on) noexcept
{
    // While steady, only the current chain's lines are written. The idle chain is about to sound
    // with these settings, and its reads reach back at most its longest delay: the base delay
    // plus the LFO's swing of 2 depth^2 / rate, plus the interpolation's points. Those samples
    // it takes from the current chain's lines, which is what writing both all along would have
    // left there; older samples it never reads before it is idle again.
    const float rate = getSampleRate();
    const float swing = on != 0 ? 2.0f * lfo.depth * lfo.depth / std::max (lfo.rate, 1.0e-3f) : 0.0f;
    const float longest = std::min ((size + swing) * rate * 1.01f, Delay4pInterpolated::maxDelaySamples);
    const int reach = std::min (idleChainLag, (int) longest + 16);
    const Chain& from = chains[currentChain];
    Chain& to = chains[1 - currentChain];
    to.chainDelayLeft->copyRecentFrom (*from.chainDelayLeft, reach);
    to.chainDelayRight->copyRecentFrom (*from.chainDelayRight, reach);
    idleChainLag = 0;
}

void AudioFX::renderChainTimes (int c, float* left, float* right, int n) noexcept
{
    Chain& chain = chains[c];
    if (chainLfoOn[c] != 0)
    {
        LFOpar::renderPair (*chain.chainLfoLeft, left, *chain.chainLfoRight, right, n);
        if (c == currentChain)
        {
            const float rate = plain (P::LFO_frequency);
            // The current chain's movement is what the speakers show.
            publishLfoDisplacement (0, left[0] * (float) chainLfoOn[c] * rate);
            publishLfoDisplacement (1, right[0] * (float) chainLfoOn[c] * rate);
        }
        const float on = (float) chainLfoOn[c];
        const float base = chainDelayTime[c];
        for (int i = 0; i < n; ++i)
        {
            left[i] = left[i] * on + base;
            right[i] = right[i] * on + base;
        }
    }
    else
    {
        // An idle LFO would only be multiplied by 0; its phase restarts when it is switched on.
        BlockOps::fill (left, chainDelayTime[c], n);
        BlockOps::fill (right, chainDelayTime[c], n);
        if (c == currentChain)
        {
            publishLfoDisplacement (0, 0.0f);
            publishLfoDisplacement (1, 0.0f);
        }
    }
}

template <bool crossfading>
TAVRO_VECTOR_CLONES
bool AudioFX::renderFeedback (int n) noexcept
{
    // The sounding chains: steady, the current one; while a crossfade runs, the old one and then
    // the current one. Each reads its own delay lines at its own delay times; its wet pair feeds
    // back, through the input high-pass, into its own lines.
    constexpr int numSounding = crossfading ? 2 : 1;
    const float k = highPassCornerFactor / getSampleRate();
    const float phaseLeft = plain (P::phase_left);
    const float phaseRight = plain (P::phase_right);
    const int cur = currentChain;
    const int old = 1 - cur;
    float* s = dcBlockerState;

    struct Sounding
    {
        Chain* chain;
        const float* timeLeft;
        const float* timeRight;
        ChainFeedback feedback;
    };
    Sounding sounding[(size_t) numSounding];
    for (int q = 0; q < numSounding; ++q)
    {
        const bool current = q == numSounding - 1;
        const int c = current ? cur : old;
        // High-pass states 0 and 1 belong to the old chain, 2 and 3 to the current one.
        const int state = current ? 2 : 0;
        ChainFeedback f;
        f.readLeft = block[bTmp0 + 2 * q];
        f.readRight = block[bTmp1 + 2 * q];
        f.feedback = rampValues (P::feedback, 0);
        f.inLeft = block[bChainInL];
        f.inRight = block[bChainInR];
        f.fedLeft = block[bD0 + 2 * q];
        f.fedRight = block[bD1 + 2 * q];
        f.wetLeft = wetBlock (c, 0);
        f.wetRight = wetBlock (c, 1);
        f.phaseLeft = phaseLeft;
        f.phaseRight = phaseRight;
        f.k = k;
        f.stateLeft = s[state];
        f.stateRight = s[state + 1];
        sounding[q] = { &chains[c], block[current ? bTimeCurL : bTimeOldL], block[current ? bTimeCurR : bTimeOldR], f };
    }

    // The loop writes each line one sample at a time, but a read never reaches further forward
    // than its delay: while a chunk is no longer than the shortest delay (in whole samples), all
    // of its reads are of samples written before the chunk. So each chunk reads its delays as one
    // vector block, runs the feedback and high-pass per sample, then writes its samples as blocks.
    // The values are exactly those of the sample-by-sample loop.
    // A chain's delay times never fall below its base delay (its LFO's output is not negative),
    // so the base delay, less a sample for rounding, bounds every chunk without a scan.
    int chunk = n;
    for (int q = 0; q < numSounding; ++q)
    {
        const int c = q == numSounding - 1 ? cur : old;
        chunk = std::min (chunk, sounding[q].chain->chainDelayLeft->minDelaySamples (&chainDelayTime[c], 1) - 1);
    }
    chunk = std::max (1, chunk);

    // Steady, with the whole block in one chunk: the wet pair first, then the feed of each sample
    // inside the colour loop, whose work hides the feed's serial chain. Where the colour loop
    // declines, the feed runs alone; the values are the same either way.
    if constexpr (! crossfading)
        if (chunk >= n)
        {
            ChainFeedback& f = sounding[0].feedback;
            sounding[0].chain->chainDelayLeft->readAhead (f.readLeft, n, sounding[0].timeLeft);
            sounding[0].chain->chainDelayRight->readAhead (f.readRight, n, sounding[0].timeRight);
            for (int i = 0; i < n; ++i)
                f.wet (i);
            const bool coloured = colourPipeline (n, &f);
            if (! coloured)
                for (int i = 0; i < n; ++i)
                    f.feed (i);
            sounding[0].chain->chainDelayLeft->writeSamples (f.fedLeft, n);
            sounding[0].chain->chainDelayRight->writeSamples (f.fedRight, n);
            idleChainLag = std::min (idleChainLag + n, Delay4pInterpolated::ringSize);
            s[0] = s[2] = f.stateLeft;
            s[1] = s[3] = f.stateRight;
            return coloured;
        }

    float* position = block[bPosition];
    float pos = chainPosition;
    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        for (auto& q : sounding)
        {
            q.chain->chainDelayLeft->readAhead (q.feedback.readLeft + start, m, q.timeLeft + start);
            q.chain->chainDelayRight->readAhead (q.feedback.readRight + start, m, q.timeRight + start);
        }
        for (int i = start; i < start + m; ++i)
        {
            for (auto& q : sounding)
                q.feedback.step (i);
            if constexpr (crossfading)
            {
                pos = std::min (1.0f, pos + chainStep);
                if (pos <= 0.0f)
                    pos = 0.0f;
                position[i] = pos;
            }
        }
        for (auto& q : sounding)
        {
            q.chain->chainDelayLeft->writeSamples (q.feedback.fedLeft + start, m);
            q.chain->chainDelayRight->writeSamples (q.feedback.fedRight + start, m);
        }
    }
    // The idle chain's lines are to hold the same recent signal as the current chain's, ready for
    // the next switch: they catch up at that switch (see catchUpIdleChain).
    if constexpr (! crossfading)
        idleChainLag = std::min (idleChainLag + n, Delay4pInterpolated::ringSize);

    if constexpr (crossfading)
    {
        chainPosition = pos;
        s[0] = sounding[0].feedback.stateLeft;
        s[1] = sounding[0].feedback.stateRight;
        s[2] = sounding[1].feedback.stateLeft;
        s[3] = sounding[1].feedback.stateRight;
    }
    else
    {
        // Steady on one chain the four states run in step.
        s[0] = s[2] = sounding[0].feedback.stateLeft;
        s[1] = s[3] = sounding[0].feedback.stateRight;
    }
    return false;
}

bool AudioFX::colourPipeline (int n, ChainFeedback* feedback) noexcept
{
    // One sounding chain: its two sides through the staggered four-stage loop, into bTmp2, bTmp3.
    const Chain& chain = chains[currentChain];
    const float* in[2] = { wetBlock (currentChain, 0), wetBlock (currentChain, 1) };
    float* eq[2] = { block[bTmp2], block[bTmp3] };
    ShelvingFilter* const bass[2] = { chain.bassLeft.get(), chain.bassRight.get() };
    ParametricEQBand* const body[2] = { chain.bodyLeft.get(), chain.bodyRight.get() };
    ParametricEQBand* const presence[2] = { chain.presenceLeft.get(), chain.presenceRight.get() };
    ShelvingFilter* const brilliance[2] = { chain.brillianceLeft.get(), chain.brillianceRight.get() };
    return ColourPipeline::render (bass, body, presence, brilliance, in, eq, n, feedback);
}

void AudioFX::colourChains (int n, bool crossfading, bool coloured) noexcept
{
    const float* colour = rampValues (P::Colour_on_off, 0);
    if (! crossfading && (coloured || colourPipeline (n)))
    {
        for (int side = 0; side < 2; ++side)
            BlockOps::lerp (wetBlock (currentChain, side), wetBlock (currentChain, side), block[bTmp2 + side], colour, n);
        return;
    }

    // Lanes 0 and 1 carry chain 0's sides, lanes 2 and 3 chain 1's; only sounding chains run.
    const bool run[2] = { crossfading || currentChain == 0, crossfading || currentChain == 1 };
    float* inter = block[bInterleaved];
    for (int lane = 0; lane < 4; ++lane)
        if (run[lane / 2])
        {
            const float* wet = wetBlock (lane / 2, lane % 2);
            for (int i = 0; i < n; ++i)
                inter[4 * i + lane] = wet[i];
        }

    auto lanes = [this, &run] (auto left, auto right)
    {
        using F = typename std::remove_reference<decltype (*(chains[0].*left))>::type;
        std::array<F*, 4> filters {};
        for (int lane = 0; lane < 4; ++lane)
            filters[(size_t) lane] = run[lane / 2] ? chains[lane / 2].pick (left, right, lane % 2) : nullptr;
        return filters;
    };
    ShelvingFilter::renderInterleaved (lanes (&Chain::bassLeft, &Chain::bassRight).data(), inter, n);
    ParametricEQBand::renderInterleaved (lanes (&Chain::bodyLeft, &Chain::bodyRight).data(), inter, n);
    ParametricEQBand::renderInterleaved (lanes (&Chain::presenceLeft, &Chain::presenceRight).data(), inter, n);
    ShelvingFilter::renderInterleaved (lanes (&Chain::brillianceLeft, &Chain::brillianceRight).data(), inter, n);

    // wet = eq * colour + wet * (1 - colour), per sounding lane.
    float* eq = block[bTmp0];
    for (int lane = 0; lane < 4; ++lane)
    {
        if (! run[lane / 2])
            continue;
        for (int i = 0; i < n; ++i)
            eq[i] = inter[4 * i + lane];
        float* w = wetBlock (lane / 2, lane % 2);
        BlockOps::lerp (w, w, eq, colour, n);
    }
}

void AudioFX::mixChains (int n, bool crossfading, float*& wetLeft, float*& wetRight) noexcept
{
    if (crossfading)
    {
        wetLeft = block[bTmp1];
        wetRight = block[bTmp2];
        BlockOps::lerp (wetLeft, wetBlock (0, 0), wetBlock (1, 0), block[bPosition], n);
        BlockOps::lerp (wetRight, wetBlock (0, 1), wetBlock (1, 1), block[bPosition], n);
    }
    else
    {
        wetLeft = wetBlock (currentChain, 0);
        wetRight = wetBlock (currentChain, 1);
    }
}

void AudioFX::renderDryAndMix (int n, const float* wetLeft, const float* wetRight) noexcept
{
    // Dry path with pan_dry_bypass, dry and wet gains, then the mute ramp, in one pass per side.
    const float* bypass = ramp (P::pan_dry_bypass, 0, n);
    const float* wetGain = ramp (P::wet_gain, 0, n);
    const float* dryGain = ramp (P::dry_on_off, 0, n);
    const float* level = rampInto (*outputSmoother, ramps[numRamps - 1], n);
    BlockOps::outputMix (block[bL], wetLeft, wetGain, block[bNormalL], block[bL], bypass, dryGain, level, n);
    BlockOps::outputMix (block[bR], wetRight, wetGain, block[bNormalR], block[bR], bypass, dryGain, level, n);
}

void AudioFX::dropNonFiniteBlock (int n) noexcept
{
    // A block that overflowed is dropped and the state cleared at the next block, so nothing
    // non-finite can stay in the feedback loop or the filters. (The stereo output does the same
    // in its copy, writeOutput.)
    float* outL = block[bL];
    float* outR = block[bR];
    if (! BlockOps::allFinite (outL, n) || ! BlockOps::allFinite (outR, n))
    {
        BlockOps::fill (outL, 0.0f, n);
        BlockOps::fill (outR, 0.0f, n);
        hardResetPending = true;
    }
    hasSoundSinceReset = true;
}

void AudioFX::writeOutput (int n) noexcept
{
    // Written only now, after every input sample has been read, so input and output may share memory.
    const float* outL = block[bL];
    const float* outR = block[bR];
    const int numOutputs = getNumOutputChannels();
    if (numOutputs >= 2 && outputs[0] != nullptr && outputs[1] != nullptr)
    {
        // The copy, the peaks and the check for an overflowed block in one pass per side; a
        // dropped block leaves silence and the peaks as they were.
        const auto left = BlockOps::copyMeasuring (outputs[0], outL, n);
        const auto right = BlockOps::copyMeasuring (outputs[1], outR, n);
        hasSoundSinceReset = true;
        if (left.finite && right.finite)
        {
            raisePeak (Peak::outputLeft, left.peak);
            raisePeak (Peak::outputRight, right.peak);
        }
        else
        {
            BlockOps::fill (outputs[0], 0.0f, n);
            BlockOps::fill (outputs[1], 0.0f, n);
            hardResetPending = true;
        }
    }
    else
    {
        dropNonFiniteBlock (n);
        if (numOutputs == 1 && outputs[0] != nullptr)
        {
            BlockOps::mean (outputs[0], outL, outR, n);
            raisePeak (Peak::outputLeft, BlockOps::peakMagnitude (outputs[0], n));
            copyPeak (Peak::outputLeft, Peak::outputRight);
        }
    }
}

void AudioFX::renderAudio (int numSamples)
{
    if (numSamples <= 0)
        return;
    const int n = std::min (numSamples, blockSize);
    const DspMath::DenormalsOff denormalsOff;

    applyChangedParameters();
    handleResetAndMute();
    renderInput (n);
    renderPanning (n);
    renderChainInput (n);

    switchChainIfNeeded();
    const bool crossfading = chainPosition != (float) currentChain;
    if (crossfading)
        renderChainTimes (1 - currentChain, block[bTimeOldL], block[bTimeOldR], n);
    renderChainTimes (currentChain, block[bTimeCurL], block[bTimeCurR], n);
    ramp (P::Colour_on_off, 0, n);
    ramp (P::feedback, 0, n);
    const bool coloured = crossfading ? renderFeedback<true> (n) : renderFeedback<false> (n);
    colourChains (n, crossfading, coloured);
    float* wetLeft = nullptr;
    float* wetRight = nullptr;
    mixChains (n, crossfading, wetLeft, wetRight);

    renderDryAndMix (n, wetLeft, wetRight);
    writeOutput (n);
}
