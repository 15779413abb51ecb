#pragma once

#include "editor/GUI_DEF.h"

#include <vector>

namespace guidef
{
// The product's definition, built once for the whole test program.
const GUI_DEF& definition();

// The decoded image of a pair's high- or low-resolution record, straight from its bytes; kept
// for the whole test program.
const juce::Image& image (int pair, bool highRes);

// One sub-image as an element registers it with its pair.
struct SubImage
{
    int pair;
    juce::Rectangle<float> rect; // high-resolution atlas pixels, as the record gives it
    FilmStripMode mode;
    int frames, perColumn;
    bool halve;
    juce::String owner; // element name, for messages
};

// Every drawn sub-image of the definition: the elements' own and the highlight overlays.
std::vector<SubImage> drawnSubImages (const GUI_DEFCommons& def);

// The pixel rectangles that the sub-image's frames sample, frame by frame, in the high- or
// low-resolution image of its pair, worked out the way the renderer does: through the pair's
// atlas objects (rectangles, film-strip offsets) and the mesh's frame size.
const std::vector<juce::Rectangle<float>>& sampledFrames (const SubImage& sub, bool highRes);
} // namespace guidef
