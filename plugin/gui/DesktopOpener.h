#pragma once

#include <juce_core/juce_core.h>

// Starts the desktop's opener (xdg-open) on one URL, with an argument vector: no shell, no
// command text built from the URL, and the target is handed over as data, never executed. The
// opener runs detached (DetachedLauncher), so it leaves no child behind for the host to reap,
// holds none of the host's descriptors and gets only the desktop's part of its environment.
class DesktopOpener
{
public:
    // Only https: and file: URLs are handed over. False when the URL is refused, the opener is
    // not found or could not be started.
    static bool open (const juce::String& url, const juce::String& opener = "xdg-open");

    // The opener's full path: a path with a slash as it stands, otherwise searched on PATH;
    // empty when there is no such executable.
    static juce::String findExecutable (const juce::String& program);
};
