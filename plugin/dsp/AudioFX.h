#pragma once

#include "dsp/Delay4pInterpolated.h"
#include "dsp/LFOpar.h"
#include "dsp/ParametricEQBand.h"
#include "dsp/ShelvingFilter.h"
#include "processor/AudioFXCommons.h"
#include "processor/AudioFXParameter.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

struct ChainFeedback;

// Tavro's engine: input gain and tilt, mid/side width, level and delay panning, two processing
// chains (modulated delay pair with cross-coupled feedback and colour EQ) crossfaded on changes
// of size or LFO, dry/wet mix and output mute.
class AudioFX : public AudioFXCommons
{
public:
    AudioFX();
    // The blocks go in the reverse order of their creation, the output smoother first (the
    // order of the members below).
    ~AudioFX() override;

    // Message thread, once, during construction.
    void initStateMachine() override;
    // init true: message thread, during construction; init false: audio thread, block start.
    void updateParameters (int index, bool init) override;
    // Message thread, while audio may run: a plain request that the audio thread picks up.
    void setMute (bool mute) override;
    // Any thread: reads parameter values only.
    float getTailLength() override;
    // Audio thread, before a block.
    void setSampleRate (int newSampleRate) override;
    // Audio thread, from renderAudio.
    void resetStateMachine() override;
    // Audio thread.
    void renderAudio (int numSamples) override;

    // Read-only views for tests; audio thread state, read while no audio runs.
    int getCurrentChain() const noexcept { return currentChain; }
    float getChainPosition() const noexcept { return chainPosition; }
    bool isCrossfading() const noexcept { return chainPosition != (float) currentChain; }
    const ValueSmoother& getSmoother (int index, int position) const { return *smoothers[(size_t) index][(size_t) position]; }
    const ShelvingFilterParamType& getBassParams() const noexcept { return bassParams; }
    const ShelvingFilterParamType& getBrillianceParams() const noexcept { return brillianceParams; }
    const ParametricEQBandParamType& getBodyParams() const noexcept { return bodyParams; }
    const ParametricEQBandParamType& getPresenceParams() const noexcept { return presenceParams; }
    // Chain c's filters, for measuring them in place.
    ParametricEQBand& getBodyBand (int chain, int side) noexcept { return *chains[chain].pick (&Chain::bodyLeft, &Chain::bodyRight, side); }
    ParametricEQBand& getPresenceBand (int chain, int side) noexcept { return *chains[chain].pick (&Chain::presenceLeft, &Chain::presenceRight, side); }
    ShelvingFilter& getBassShelf (int chain, int side) noexcept { return *chains[chain].pick (&Chain::bassLeft, &Chain::bassRight, side); }
    ShelvingFilter& getBrillianceShelf (int chain, int side) noexcept { return *chains[chain].pick (&Chain::brillianceLeft, &Chain::brillianceRight, side); }

private:
    // The LFO settings as the parameters give them; a chain takes them when it is switched to.
    struct LfoSettings
    {
        float rate = 0.0f;   // Hz
        float depth = 0.0f;
        float spread = 0.0f; // cycles, the right LFO's phase offset
    };

    // The building blocks of one processing chain: per output side a modulated delay line with
    // its LFO and four colour filters. The members are in their order of creation.
    struct Chain
    {
        Chain();

        // Calls visit on every block of the chain in the order of creation.
        template <typename Visit>
        void forEachBlock (Visit&& visit)
        {
            visit (*chainDelayLeft); visit (*chainDelayRight);
            visit (*chainLfoLeft); visit (*chainLfoRight);
            visit (*brillianceLeft); visit (*bassLeft); visit (*brillianceRight); visit (*bassRight);
            visit (*bodyLeft); visit (*presenceLeft); visit (*bodyRight); visit (*presenceRight);
        }

        template <typename Block>
        Block* pick (std::unique_ptr<Block> Chain::* left, std::unique_ptr<Block> Chain::* right, int side) const noexcept
        {
            return (side == 0 ? this->*left : this->*right).get();
        }

        // Both LFOs restart with the settings: the right one runs spread cycles ahead.
        void startLfos (const LfoSettings& lfo);
        // Clears the colour filters' signal state (a chain that is switched to starts from silence).
        void resetFilters();

        std::unique_ptr<Delay4pInterpolated> chainDelayLeft, chainDelayRight;
        std::unique_ptr<LFOpar> chainLfoLeft, chainLfoRight;
        std::unique_ptr<ShelvingFilter> brillianceLeft, bassLeft, brillianceRight, bassRight;
        std::unique_ptr<ParametricEQBand> bodyLeft, presenceLeft, bodyRight, presenceRight;
    };

    enum Block
    {
        bL, bR, bRampA, bRampB, bD0, bD1, bD2, bD3,
        bNormalL, bNormalR, bChainInL, bChainInR,
        bTimeOldL, bTimeOldR, bTimeCurL, bTimeCurR,
        bWet0L, bWet0R, bWet1L, bWet1R, bPosition, bTmp0, bTmp1, bTmp2, bTmp3,
        bInterleaved, // four blocks wide
        bRamps = bInterleaved + 4,
        numBlocks = bRamps + 20 // one block per smoother ramp, see rampSlot
    };

    // The block of one smoother's ramp. A resting smoother gives the same values block after
    // block, so its block is filled again only when its value changes or a block is longer.
    struct Ramp
    {
        float* values = nullptr;
        uint32_t valueBits = 0;
        int filled = 0;
    };
    static constexpr int numRamps = numBlocks - bRamps;
    static int rampSlot (int index, int position) noexcept;

    static std::array<std::unique_ptr<Delay4pInterpolated>, 8> createPanDelays();
    // The parameter's plain value (0 where there is none), through parameterCache once it is filled.
    float plain (int index) const noexcept
    {
        const AudioFXParameter* parameter = index >= 0 && index < AudioFXParameterDEF::numParameters ? parameterCache[(size_t) index] : nullptr;
        if (parameter == nullptr)
            parameter = lookUpParameter (index);
        return parameter != nullptr ? parameter->getClampedPlainValue() : 0.0f;
    }
    const AudioFXParameter* lookUpParameter (int index) const noexcept;
    LfoSettings readLfoSettings() const noexcept;
    ValueSmoother& smoother (int index, int position) noexcept { return *smoothers[(size_t) index][(size_t) position]; }
    const float* ramp (int index, int position, int n) noexcept;
    static const float* rampInto (ValueSmoother& s, Ramp& r, int n) noexcept;
    // This block's ramp of a smoother that ramp () has already advanced.
    const float* rampValues (int index, int position) const noexcept { return ramps[rampSlot (index, position)].values; }
    float* wetBlock (int chain, int side) const noexcept { return block[bWet0L + 2 * chain + side]; }

    template <typename Filter, typename Params>
    void setFilters (std::unique_ptr<Filter> Chain::* left, std::unique_ptr<Filter> Chain::* right, const Params& params);
    void applyTilt (bool jump);
    void applyPanning (bool jump);
    void applyColourShelves (int index);
    void applyColourBands (int index);
    void setAllFilters();

    // The steps of a block, in order.
    void applyChangedParameters() noexcept;
    void handleResetAndMute() noexcept;
    void renderInput (int n) noexcept;
    void renderPanning (int n) noexcept;
    void renderChainInput (int n) noexcept;
    void switchChainIfNeeded() noexcept;
    void catchUpIdleChain (const LfoSettings& lfo, float size, int32_t on) noexcept;
    void renderChainTimes (int chain, float* left, float* right, int n) noexcept;
    // True where it has also run the colour loop (see renderFeedback).
    template <bool crossfading>
    bool renderFeedback (int n) noexcept;
    bool colourPipeline (int n, ChainFeedback* feedback = nullptr) noexcept;
    void colourChains (int n, bool crossfading, bool coloured) noexcept;
    void mixChains (int n, bool crossfading, float*& wetLeft, float*& wetRight) noexcept;
    void renderDryAndMix (int n, const float* wetLeft, const float* wetRight) noexcept;
    void dropNonFiniteBlock (int n) noexcept;
    void writeOutput (int n) noexcept;

    int32_t chainLfoOn[2] {};
    float chainPosition = 0.0f;
    float chainFadeTime;
    float chainDelayTime[2] { 0.03f, 0.03f };
    float chainStep;
    int32_t currentChain = 0;
    // Samples written to the current chain's lines since the idle chain's last caught up.
    int idleChainLag = 0;
    std::vector<float> scratchMemory;
    float* block[numBlocks] {};
    // The processor's parameter objects, taken once every one exists (initStateMachine): the
    // engine reads a few values in every block.
    std::array<const AudioFXParameter*, AudioFXParameterDEF::numParameters> parameterCache {};
    Ramp ramps[numRamps];
    float* dcBlockerState = nullptr;
    // Created before the chains (the order of the members), so destroyed after them.
    std::array<std::unique_ptr<Delay4pInterpolated>, 8> panDelays = createPanDelays();
    Chain chains[2];
    ShelvingFilterParamType brillianceParams, bassParams;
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
