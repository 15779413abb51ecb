/*
 * Paints small images in memory, encodes them as PNG and wraps the bytes in atlas definitions, so
 * tests need no image files.
 */
#include "GuiTestSupport.h"

#include <deque>

namespace guitest
{
const juce::MemoryBlock& makePng (int w, int h, const std::function<juce::Colour (int, int)>& paint)
{
    // Growing a deque at its end leaves references to its elements valid; with a vector, blocks
    // returned earlier would dangle.
    static std::deque<juce::MemoryBlock> keep;

    juce::Image image (juce::Image::ARGB, w, h, true);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, paint (x, y));

    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    keep.push_back (out.getMemoryBlock());
    return keep.back();
}

OpenGLTextureAtlasDef atlasDefFor (const juce::MemoryBlock& png)
{
    OpenGLTextureAtlasDef d;
    d.imageData = png.getData();
    d.dataSize = (int32_t) png.getSize();
    return d;
}

const juce::MemoryBlock& solidPng (int w, int h, juce::Colour colour)
{
    return makePng (w, h, [colour] (int, int) { return colour; });
}
} // namespace guitest
