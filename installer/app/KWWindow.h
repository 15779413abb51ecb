#pragma once

#include <memory>
#include <string>

class JuceKitView;
class KitPlatformView;

// The installer's window: a fixed-size top-level window with a title and an icon, holding the
// one view that draws the kit. Its close button marks it closed; the message loop notices.
class KWWindow
{
public:
    // The type that makes a titled application window; any other makes none, and every
    // operation then does nothing.
    static constexpr int applicationWindow = 1;

    KWWindow(int width, int height, const char* title, int windowType, bool miniaturizable, bool resizable,
             const std::string& iconPath);
    virtual ~KWWindow();

    int getWindowType() const { return windowType; }
    void* getPlatformWindow() const;
    JuceKitView* getPlatformView() const;
    virtual void setSize(int width, int height);
    virtual void getSize(int* width, int* height) const;
    virtual bool isOpen() const;

private:
    class Window;
    int windowType;
    std::unique_ptr<Window> window;
};
