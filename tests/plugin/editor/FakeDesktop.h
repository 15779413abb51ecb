#pragma once

#include "gui/GUIDesktop.h"
#include "processor/StateTestRig.h"

#include <memory>
#include <vector>

namespace editortest
{
// What the editor asked of the desktop, beside the dialogs the preset code asked for.
struct DesktopCalls : statetest::FakeDialogs
{
    std::vector<juce::String> urls;
    bool openSucceeds = true;
};

// The GUI's desktop; it records every dialog, the preset code's too, into the calls.
struct FakeDesktop : GUIDesktop
{
    explicit FakeDesktop (std::shared_ptr<DesktopCalls> c) : calls (std::move (c)), dialogs (calls) {}

    void chooseFile (FileDialog kind, const juce::String& title, const juce::File& start, const juce::String& pattern,
                     std::function<void (const juce::File&)> onChosen) override
    {
        dialogs.chooseFile (kind, title, start, pattern, std::move (onChosen));
    }
    void showMenu (const juce::PopupMenu& m, std::function<void (int)> onChosen) override { dialogs.showMenu (m, std::move (onChosen)); }
    void showAlert (const juce::String& title, const juce::String& text) override { dialogs.showAlert (title, text); }
    bool openURL (const juce::URL& url) override
    {
        calls->urls.push_back (url.toString (true));
        return calls->openSucceeds;
    }

    std::shared_ptr<DesktopCalls> calls;
    statetest::FakeUserInterface dialogs;
};
} // namespace editortest
