/*
 * Looks up single pixels, converts to a JUCE image and measures coverage on a frame of four-byte
 * RGBA pixels whose rows are stored bottom first.
 */
#include "EditorFrame.h"

juce::PixelARGB EditorFrame::at (int x, int y) const
{
    const auto* p = rgbaAt (x, y);
    if (p == nullptr)
        return {};
    return juce::PixelARGB (p[3], p[0], p[1], p[2]);
}

juce::Image EditorFrame::toImage() const
{
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Flips the rows: with a height of 100, image row 0 reads stored row 99.
            const auto* p = &rgba[(size_t) (4 * ((height - 1 - y) * width + x))];
            bits.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    return image;
}

double EditorFrame::coverage() const
{
    if (rgba.empty())
        return 0.0;
    size_t drawn = 0;
    // Opaque black counts as drawn, since its alpha byte is not zero.
    for (size_t i = 0; i < rgba.size(); i += 4)
        if ((rgba[i] | rgba[i + 1] | rgba[i + 2] | rgba[i + 3]) != 0)
            ++drawn;
    return (double) drawn / (double) (rgba.size() / 4);
}
