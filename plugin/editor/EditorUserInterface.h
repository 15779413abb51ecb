#pragma once

#include "processor/PresetUserInterface.h"

#include <juce_core/juce_core.h>

// Everything the editor's actions show or hand to the desktop: the preset dialogs, menus and
// alerts, and beside them web links, the file browser and documents. Every call returns at once.
// Tests put a fake behind it.
class EditorUserInterface : public PresetUserInterface
{
public:
    // Opens an address in the default browser; a browser that does not start is ignored.
    virtual void openLink (const juce::URL& address) = 0;

    // Shows a folder in the desktop's file browser.
    virtual void showInFileBrowser (const juce::File& folder) = 0;

    // Opens a document with the desktop's default application for it.
    virtual void openDocument (const juce::File& document) = 0;
};
