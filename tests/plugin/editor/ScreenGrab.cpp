/*
 * Copies pixels from the X root window and sends a window an Expose event, each over a connection
 * opened and closed within the call. Without a display, grabScreen returns its frame unfilled and
 * sendExpose does nothing.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
int channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    // Ends because mask is not 0. For mask 0xf800 the shift is 11 and max 31, so a field of 16
    // becomes 16 * 255 / 31 = 131.
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    return (int) (((pixel & mask) >> shift) * 255 / max);
}
} // namespace

EditorFrame grabScreen (juce::Rectangle<int> area)
{
    EditorFrame frame;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return frame;

    XImage* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                               (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (image != nullptr)
    {
        frame.width = area.getWidth();
        frame.height = area.getHeight();
        frame.rgba.resize ((size_t) (4 * frame.width * frame.height));
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                // Rows are stored bottom up: with height 100, screen row 0 goes to row 99.
                auto* p = &frame.rgba[(size_t) (4 * ((frame.height - 1 - y) * frame.width + x))];
                p[0] = (juce::uint8) channel (pixel, image->red_mask);
                p[1] = (juce::uint8) channel (pixel, image->green_mask);
                p[2] = (juce::uint8) channel (pixel, image->blue_mask);
                p[3] = 255;
            }
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return frame;
}

void sendExpose (juce::Component& window)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    // Zeroed, so the exposed area starts at 0, 0 and count says no further Expose follows.
    XEvent event {};
    event.xexpose.type = Expose;
    event.xexpose.display = display;
    event.xexpose.window = (Window) window.getWindowHandle();
    event.xexpose.width = window.getWidth();
    event.xexpose.height = window.getHeight();
    XSendEvent (display, event.xexpose.window, False, ExposureMask, &event);
    // Closing also flushes the queued event to the server.
    XCloseDisplay (display);
}
