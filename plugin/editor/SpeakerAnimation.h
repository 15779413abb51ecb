#pragma once

#include <array>
#include <cstdint>

// Where the sixteen speakers stand on their paths and how strongly they show, from the
// processor's parameters and the engine's LFO movement. A pure function: the product GUI feeds
// it once per tick; the paths themselves are the speaker strips' definitions (GUI_DEF).
//
// Speakers are numbered 1 to 16 as in the element table (strip list positions 0 to 15).
class SpeakerAnimation
{
public:
    static constexpr int numSpeakers = 16;

    // What one tick reads: plain values of pan, width, size and the two panning switches,
    // normalised values of feedback, the polarity switches and the wet gain, the LFO
    // displacement of each side and the size parameter's mapping.
    struct Inputs
    {
        float pan = 0.0f;          // -1 .. 1
        float width = 0.0f;        // 0 .. 100 %
        float size = 0.0f;         // ms, inside the size parameter's range
        float panDryBypass = 0.0f; // 0 or 1
        float panWetInvert = 0.0f; // 0 or 1
        float feedback = 0.0f;     // normalised
        float phaseLeft = 0.0f;    // normalised; above 0.5 inverted
        float phaseRight = 0.0f;   // normalised; above 0.5 inverted
        float wetGain = 0.0f;      // normalised
        float lfoLeft = 0.0f;      // 0 or more
        float lfoRight = 0.0f;     // 0 or more
        int32_t sizeType = 0;
        float sizeMin = 0.1f;
        float sizeMax = 50.0f;
    };

    struct Frame
    {
        std::array<float, numSpeakers> positions {}; // 0 .. 1 along each path
        std::array<float, numSpeakers> opacities {}; // speakers 1 and 2 always 1
    };

    // Every value comes out finite and inside 0 .. 1, whatever comes in: a NaN counts as 0 and
    // anything beyond a range as that range's end.
    static Frame compute (const Inputs& in) noexcept;
};
