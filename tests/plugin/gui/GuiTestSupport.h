#pragma once

#include "gui/OpenGLMultiImage.h"
#include "gui/OpenGLTextureAtlas.h"

#include <array>
#include <functional>

namespace guitest
{
// Encodes a w x h PNG whose pixel (x, y) is paint (x, y). The bytes stay alive for the whole
// process: atlases cache decoded images by the address of their data.
const juce::MemoryBlock& makePng (int w, int h, const std::function<juce::Colour (int, int)>& paint);

// An atlas definition of the given PNG with every feature flag off.
OpenGLTextureAtlasDef atlasDefFor (const juce::MemoryBlock& png);

// A single-colour PNG.
const juce::MemoryBlock& solidPng (int w, int h, juce::Colour colour);

// A sub-mesh's clip window (left, top, right, bottom), to compare as a whole.
inline std::array<float, 4> windowOf (const SubMeshState& state)
{
    return { state.window[0], state.window[1], state.window[2], state.window[3] };
}
using Window = std::array<float, 4>;
} // namespace guitest
