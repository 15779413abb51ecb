#pragma once

#include "CBaseObject.h"
#include "KitPlatformBitmap.h"

#include <memory>

// An image and the number of its pixels per point. A bitmap without an image is 0 × 0.
class CBitmap : public CBaseObject
{
public:
    explicit CBitmap(std::shared_ptr<const KitPlatformBitmap> image = {}) : platformBitmap(std::move(image)) {}

    // Sizes in points.
    double getWidth() const { return platformBitmap ? platformBitmap->getPixelWidth() / scaleFactor : 0.0; }
    double getHeight() const { return platformBitmap ? platformBitmap->getPixelHeight() / scaleFactor : 0.0; }
    void setScaleFactor(double factor) { scaleFactor = factor > 0 ? factor : 1.0; }
    double getScaleFactor() const { return scaleFactor; }
    const KitPlatformBitmap* getPlatformBitmap() const { return platformBitmap.get(); }

private:
    std::shared_ptr<const KitPlatformBitmap> platformBitmap;
    double scaleFactor = 1.0;
};
