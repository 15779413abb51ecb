#pragma once

#include "processor/PresetUserInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the GUI asks of the desktop: file choosers, pop-up menus and alert boxes (the dialogs the
// preset code asks through as well) and opening links and documents. Every call returns at once;
// a chooser or a menu answers later through its callback on the message thread. Tests put a
// fake behind it.
class GUIDesktop : public PresetUserInterface
{
public:
    // Hands an https: or file: URL to the desktop's opener. False when it could not be started.
    virtual bool openURL (const juce::URL& url) = 0;
};
