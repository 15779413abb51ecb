/*
 * Opens an X connection, creates the window-manager atoms on it, and closes it again on
 * destruction.
 */
#include "KWDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

KWDisplay::KWDisplay()
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return;
    // False as the last argument makes the server create an atom that does not exist yet, instead
    // of answering None.
    for (const char* name : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom(d, name, False);
    XSync(d, False);
    display = d;
}

KWDisplay::~KWDisplay()
{
    if (display != nullptr)
        XCloseDisplay(static_cast<Display*>(display));
}
