/*
 * Wraps a decoded JUCE image as the kit's platform bitmap and reports its size in the image's own
 * pixels.
 */
#pragma once

#include "KitPlatformBitmap.h"

#include <juce_graphics/juce_graphics.h>

class JuceKitBitmap : public KitPlatformBitmap
{
public:
    explicit JuceKitBitmap(juce::Image picture) : image(std::move(picture)) {}
    int getPixelWidth() const override { return image.getWidth(); }
    int getPixelHeight() const override { return image.getHeight(); }

    juce::Image image;
};
