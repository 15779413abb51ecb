#pragma once

#include "CFontDesc.h"
#include "CRect.h"
#include "KitPlatformBitmap.h"

#include <functional>
#include <memory>
#include <string>

// The window system under a frame: redraws, images, text metrics and the folder chooser.
class KitPlatformView
{
public:
    virtual ~KitPlatformView() = default;

    // A part of the frame (in frame coordinates) needs drawing again.
    virtual void invalidate(const CRect& frameRect) = 0;
    // Null when the file is missing or not an image.
    virtual std::shared_ptr<const KitPlatformBitmap> loadBitmap(const std::string& path) = 0;
    virtual double getStringWidth(const std::string& text, const CFontDesc* font) = 0;
    // Asks the user for a folder without blocking; done receives the folder, or nothing when
    // the user cancelled.
    virtual void chooseFolder(const std::string& title, const std::string& initialFolder,
                              std::function<void(const std::string* chosen)> done) = 0;
};
