#pragma once

#include "dsp/Delay4pInterpolated.h"
#include "dsp/LFOpar.h"
#include "dsp/ParametricEQBand.h"
#include "dsp/ShelvingFilter.h"
#include "processor/AudioFXCommons.h"

#include <atomic>
#include <memory>
#include <vector>

// Tavro's engine: input gain and tilt, mid/side width, level and delay panning, two processing
// chains (modulated delay pair with cross-coupled feedback and colour EQ) crossfaded on changes
// of size or LFO, dry/wet mix and output mute.
class AudioFX : public AudioFXCommons
{
public:
    AudioFX();
    ~AudioFX() override;

    void initStateMachine() override;
    void updateParameters (int index, bool init) override;
    void setMute (bool mute) override;
    float getTailLength() override;
    void setSampleRate (int newSampleRate) override;
    void resetStateMachine() override;
    void renderAudio (int numSamples) override;

    // The current chain's LFO movement of the last block, for the editor. Any thread.
    float getLfoDisplacement (int side) const noexcept { return lfoDisplacement[side & 1].load (std::memory_order_relaxed); }

    // Read-only views for tests and the editor's animation; audio thread state.
    int getCurrentChain() const noexcept { return currentChain; }
    float getChainPosition() const noexcept { return chainPosition; }
    bool isCrossfading() const noexcept { return chainPosition != (float) currentChain; }
    const ValueSmoother& getSmoother (int index, int position) const { return *smoothers[(size_t) index][(size_t) position]; }
    const ShelvingFilterParamType& getBassParams() const noexcept { return bassParams; }
    const ShelvingFilterParamType& getBrillianceParams() const noexcept { return brillianceParams; }
    const ParametricEQBandParamType& getBodyParams() const noexcept { return bodyParams; }
    const ParametricEQBandParamType& getPresenceParams() const noexcept { return presenceParams; }
    // Chain c's filters, for measuring them in place.
    ParametricEQBand& getBodyBand (int chain, int side) noexcept { return side == 0 ? *bodyLeft[chain] : *bodyRight[chain]; }
    ParametricEQBand& getPresenceBand (int chain, int side) noexcept { return side == 0 ? *presenceLeft[chain] : *presenceRight[chain]; }
    ShelvingFilter& getBassShelf (int chain, int side) noexcept { return side == 0 ? *bassLeft[chain] : *bassRight[chain]; }
    ShelvingFilter& getBrillianceShelf (int chain, int side) noexcept { return side == 0 ? *brillianceLeft[chain] : *brillianceRight[chain]; }

private:
    enum Block
    {
        bL, bR, bRampA, bRampB, bG0, bG1, bG2, bG3, bD0, bD1, bD2, bD3, bW,
        bNormalL, bNormalR, bChainInL, bChainInR,
        bTimeOldL, bTimeOldR, bTimeCurL, bTimeCurR, bColour, bFeedback,
        bWet0L, bWet0R, bWet1L, bWet1R, bPosition, bTmp0, bTmp1, bTmp2, bTmp3,
        bInterleaved, // four blocks wide
        numBlocks = bInterleaved + 4
    };

    float plain (int index) const noexcept;
    ValueSmoother& smoother (int index, int position) noexcept { return *smoothers[(size_t) index][(size_t) position]; }
    void ramp (int index, int position, float* out, int n) noexcept;
    void applyTilt (bool jump);
    void applyPanning (bool jump);
    void applyColourShelves (int index, bool jump);
    void setAllFilters();
    void renderPanning (int n) noexcept;
    void switchChainIfNeeded() noexcept;
    void renderChainTimes (int chain, float* left, float* right, int n) noexcept;
    void renderChains (int n) noexcept;
    void colourChains (int n, bool fading) noexcept;

    int32_t chainLfoOn[2] {};
    float chainPosition = 0.0f;
    float chainFadeTime = 0.2f;
    float chainDelayTime[2] { 0.03f, 0.03f };
    float chainStep;
    int32_t currentChain = 0;
    std::vector<float> scratchMemory;
    float* block[numBlocks] {};
    float* dcBlockerState = nullptr;
    std::unique_ptr<Delay4pInterpolated> panDelays[8];
    std::unique_ptr<Delay4pInterpolated> chainDelayLeft[2], chainDelayRight[2];
    std::unique_ptr<LFOpar> chainLfoLeft[2], chainLfoRight[2];
    std::atomic<float> lfoDisplacement[2] {};
    std::unique_ptr<ShelvingFilter> brillianceLeft[2], bassLeft[2], brillianceRight[2], bassRight[2];
    ShelvingFilterParamType brillianceParams, bassParams;
    std::unique_ptr<ParametricEQBand> bodyLeft[2], presenceLeft[2], bodyRight[2], presenceRight[2];
    ParametricEQBandParamType bodyParams, presenceParams;
    std::unique_ptr<ValueSmoother> outputSmoother;
    // After a reset that interrupted sound the input fades in, so the emptied delays do not
    // start the wet signal with a step.
    ValueSmoother inputFade;

    // Mute crosses from the message thread as a plain request; the audio thread moves the smoother.
    std::atomic<bool> muteRequested { false };
    bool muteApplied = false;
    // A reset while sound runs first fades the output out, so clearing the delays cannot click.
    bool resetFading = false;
    bool hasSoundSinceReset = false;
    bool hardResetPending = false;
    // Whether the tilt targets were last computed for a stereo input.
    bool tiltStereo = false;
};
