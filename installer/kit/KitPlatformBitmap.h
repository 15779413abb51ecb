#pragma once

// An image as the platform holds it, in pixels.
class KitPlatformBitmap
{
public:
    virtual ~KitPlatformBitmap() = default;
    virtual int getPixelWidth() const = 0;
    virtual int getPixelHeight() const = 0;
};
