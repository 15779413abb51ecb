#pragma once

class ShelvingFilter;
class ParametricEQBand;
struct ChainFeedback;

// The colour EQ of one chain (bass shelf, body band, presence band, brilliance shelf per side) as
// one staggered loop: each shelf section and each band is a stage that runs a few samples behind
// the stage it takes its input from, the two sides side by side in the lanes, so that the
// operations of one step do not wait on one another. Every filter still sees its own samples in
// order with the same IEEE operations, so the output equals running the four filters one after
// another.
class ColourPipeline
{
public:
    // Renders in[side] through the four filters of that side into out[side] (out may not alias
    // in). Returns false, having done nothing, when a glide runs, a shelf's order is 2 or more,
    // numSamples is below 1 or there are no vector instructions; the caller then renders the
    // filters one by one.
    // With a feedback record, the loop also runs its feed for every sample, in order: the feed's
    // serial chain then overlaps the filters' work. Its wet pair must be in[] already.
    static bool render (ShelvingFilter* const bass[2], ParametricEQBand* const body[2], ParametricEQBand* const presence[2],
                        ShelvingFilter* const brilliance[2], const float* const in[2], float* const out[2], int numSamples,
                        ChainFeedback* feedback = nullptr) noexcept;
};
