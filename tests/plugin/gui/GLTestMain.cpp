#include "XvfbServer.h"
#include "../NoUserFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

#ifndef TAVRO_XVFB
 #define TAVRO_XVFB "/usr/bin/Xvfb"
#endif

namespace
{
// A plug-in leaves Xlib's set-up to its host: JUCE makes Xlib thread-safe and installs its error
// handlers only in a standalone application. This test program is the host here, so it does
// what hosts do, before JUCE opens the display. Errors are reported, not fatal, as in hosts.
int reportXError (void*, void* event)
{
    struct ErrorEvent
    {
        int type;
        void* display;
        unsigned long resourceid, serial;
        unsigned char error_code, request_code, minor_code;
    };
    const auto* e = static_cast<const ErrorEvent*> (event);

    // Without a window manager the window-manager atoms do not exist, and JUCE's property calls
    // on them fail with BadAtom; anything else is worth seeing.
    constexpr unsigned char badAtom = 5, changeProperty = 18, getProperty = 20;
    if (! (e->error_code == badAtom && (e->request_code == changeProperty || e->request_code == getProperty)))
        std::fprintf (stderr, "X error %d on request %d (ignored)\n", e->error_code, e->request_code);

    return 0;
}

bool prepareXlibLikeAHost()
{
    void* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (xlib == nullptr)
        return false;

    using InitThreads = int (*)();
    using SetErrorHandler = void* (*) (int (*) (void*, void*));
    const auto initThreads = reinterpret_cast<InitThreads> (dlsym (xlib, "XInitThreads"));
    const auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (xlib, "XSetErrorHandler"));

    if (initThreads == nullptr || setErrorHandler == nullptr || initThreads() == 0)
        return false;

    setErrorHandler (reportXError);
    return true;
}

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer stops the process when a library that its suppressions name (scripts/
// tsan-gl-suppressions.txt) is unloaded, and at the end Mesa unloads its driver and JUCE the X
// libraries it opened: every library loaded now stays loaded instead.
void keepLibrariesLoaded()
{
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void*)
    {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
            dlopen (info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
    }, nullptr);
}
#endif
} // namespace

// The OpenGL tests draw into windows of an X server of their own, with Mesa's software
// renderer, so they run the same on a desktop and on a headless CI machine.
int main (int argc, char** argv)
{
    tavrotest::keepAwayFromUserFolders();
    ::testing::InitGoogleTest (&argc, argv);

    XvfbServer xvfb;

    if (! ::testing::GTEST_FLAG (list_tests))
    {
        std::string executable = TAVRO_XVFB;
        if (executable.empty() || executable.find ("NOTFOUND") != std::string::npos)
            executable = "/usr/bin/Xvfb";

        if (! xvfb.start (executable))
        {
            std::fprintf (stderr, "cannot start the X server for the OpenGL tests: %s\n", xvfb.error.c_str());
            return 1;
        }

        setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 1);

        if (! prepareXlibLikeAHost())
        {
            std::fprintf (stderr, "cannot prepare Xlib for the OpenGL tests\n");
            return 1;
        }
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
       #if defined(__SANITIZE_THREAD__)
        keepLibrariesLoaded();
       #endif
    }

    xvfb.stop();
    return result;
}
