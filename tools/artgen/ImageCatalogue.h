#pragma once

#include "ArtKit.h"

#include <functional>
#include <vector>

// The 41 embedded images: file name, exact size, encoding, which data file holds it, how it is
// drawn and where its frames lie (for the contact sheet).
namespace art
{
enum class Encoding
{
    png,       // PNG with alpha
    pngOpaque, // PNG without alpha
    jpeg       // baseline JPEG
};

struct ArtImage
{
    juce::String file; // e.g. "knob_tilt.png"
    int width = 0, height = 0;
    Encoding encoding = Encoding::png;
    bool brand = false; // in kwimages rather than images
    std::function<juce::Image()> draw;
    std::vector<juce::Rectangle<int>> frames; // frame grid in the image's pixels
};

std::vector<ArtImage> imageCatalogue();

// The array an image is embedded as: resource_images_knob_tilt_png, resource_kwimages_kwatlas_png.
juce::String arrayName (const ArtImage& image);
} // namespace art
