/*
 * Stands in for the window system in tests of the kit: one part answers what a frame asks of its
 * platform, the other plays the user and calls the frame's input handlers directly. The fake
 * platform records requests in public fields for the test to inspect, and does nothing by itself
 * afterwards. Input runs synchronously, so its effects can be checked as soon as a call returns.
 */
#pragma once

#include "CFrame.h"
#include "KitPlatformView.h"

#include <map>
#include <string>
#include <vector>

// An image of a given pixel size.
class FakeBitmap : public KitPlatformBitmap
{
public:
    FakeBitmap(int w, int h) : width(w), height(h) {}
    int getPixelWidth() const override { return width; }
    int getPixelHeight() const override { return height; }

private:
    int width;
    int height;
};

// A platform without a window: images by name, 6 points per byte of text, a folder chooser
// whose answer the test gives.
class FakePlatform : public KitPlatformView
{
public:
    void invalidate(const CRect&) override { ++invalidations; }
    std::shared_ptr<const KitPlatformBitmap> loadBitmap(const std::string& path) override
    {
        // Recorded before the lookup, so failed and repeated loads are listed too.
        loadedPaths.push_back(path);
        for (const auto& [suffix, size] : images)
            if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                return std::make_shared<FakeBitmap>(size.first, size.second);
        return nullptr;
    }
    // Counts bytes, not characters, and ignores the font: "abc" is 18 wide, and a two-byte UTF-8
    // letter is 12.
    double getStringWidth(const std::string& text, const CFontDesc*) override { return 6.0 * text.size(); }
    void chooseFolder(const std::string& title, const std::string& initialFolder,
                      std::function<void(const std::string*)> done) override
    {
        chooserTitle = title;
        chooserFolder = initialFolder;
        // The callback is only stored. The test answers by calling pendingChooser, and a second
        // request replaces the first.
        pendingChooser = std::move(done);
    }

    std::map<std::string, std::pair<int, int>> images{
        {"QDLogoSmall.png", {228, 708}}, {"ButtonCheckbox.png", {24, 48}}};
    std::vector<std::string> loadedPaths;
    int invalidations = 0;
    std::string chooserTitle;
    std::string chooserFolder;
    std::function<void(const std::string*)> pendingChooser;
};

// Mouse and key input as the platform delivers it to a frame, in frame coordinates.
struct FrameInput
{
    // Held by reference, so the frame must outlive this object.
    CFrame& frame;

    void press(double x, double y, int32_t buttons = CButtonState::kLButton)
    {
        CPoint p(x, y);
        frame.onMouseDown(p, buttons);
    }
    // No button is held by default; to imitate a drag, pass the button between press and release.
    void move(double x, double y, int32_t buttons = 0)
    {
        CPoint p(x, y);
        frame.onMouseMoved(p, buttons);
    }
    void release(double x, double y, int32_t buttons = CButtonState::kLButton)
    {
        CPoint p(x, y);
        frame.onMouseUp(p, buttons);
    }
    void click(double x, double y)
    {
        // The pointer gets there before the button goes down, as with a real mouse.
        move(x, y);
        press(x, y);
        release(x, y);
    }
    void type(const std::string& text)
    {
        for (const char c : text)
        {
            KitKeyCode key;
            // The cast keeps bytes above 127 positive: 0xC3 arrives as 195, not -61 where char is
            // signed. Each byte is a key event of its own.
            key.character = static_cast<unsigned char>(c);
            frame.onKeyDown(key);
        }
    }
    // For keys without text; the character field keeps its default.
    void key(KitVirtualKey virt, int32_t modifiers = 0)
    {
        KitKeyCode k;
        k.virt = virt;
        k.modifiers = modifiers;
        frame.onKeyDown(k);
    }
};
