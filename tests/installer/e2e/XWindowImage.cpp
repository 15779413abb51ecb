/*
 * Reads a rectangle of a window over an X connection of its own and returns the pixels row by row,
 * so that the one at column, row has the index row * width + column.
 */
#include "InstallerProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// A window that went away meanwhile is no reason to end the test program.
int ignoreError(Display*, XErrorEvent*) { return 0; }
} // namespace

std::vector<unsigned long> grabWindowArea(unsigned long window, int x, int y, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    // Xlib's default handler ends the process on an error such as a bad window, so this one must
    // be in place before XGetImage.
    XErrorHandler previous = XSetErrorHandler(ignoreError);
    std::vector<unsigned long> pixels;
    if (XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap))
    {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(XGetPixel(image, column, row));
        XDestroyImage(image);
    }
    // Errors still on their way arrive here, while ignoreError is in place.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return pixels;
}
