#pragma once

#include "ImageCatalogue.h"

// Review pictures made from the written image files: the contact sheet (every image with its
// frame grid over it) and previews of the whole editor composed from the atlases at 1x and 2x,
// with and without the options overlay.
namespace art
{
juce::String writeContactSheet (const std::vector<ArtImage>& images, const juce::File& artDir, const juce::File& out);
juce::String writePreview (const juce::File& artDir, float s, bool overlay, const juce::File& out);
} // namespace art
