#pragma once

#include "editor/EditorUserInterface.h"
#include "processor/StateTestRig.h"

#include <memory>
#include <vector>

namespace editortest
{
// What the editor's actions handed to the desktop, beside the dialogs the preset code asked for.
struct DesktopCalls : statetest::FakeDialogs
{
    std::vector<juce::String> links;
    std::vector<juce::File> shownFolders;
    std::vector<juce::File> openedDocuments;
};

// One fake for the preset manager and the editor alike; all of them record into the same calls.
struct FakeEditorUserInterface : EditorUserInterface
{
    explicit FakeEditorUserInterface (std::shared_ptr<DesktopCalls> c) : calls (std::move (c)), dialogs (calls) {}

    void chooseFile (FileDialog kind, const juce::String& title, const juce::File& start, const juce::String& pattern,
                     std::function<void (const juce::File&)> onChosen) override
    {
        dialogs.chooseFile (kind, title, start, pattern, std::move (onChosen));
    }
    void showMenu (const juce::PopupMenu& m, std::function<void (int)> onChosen) override { dialogs.showMenu (m, std::move (onChosen)); }
    void showAlert (const juce::String& title, const juce::String& text) override { dialogs.showAlert (title, text); }
    void openLink (const juce::URL& address) override { calls->links.push_back (address.toString (true)); }
    void showInFileBrowser (const juce::File& folder) override { calls->shownFolders.push_back (folder); }
    void openDocument (const juce::File& document) override { calls->openedDocuments.push_back (document); }

    std::shared_ptr<DesktopCalls> calls;
    statetest::FakeUserInterface dialogs;
};
} // namespace editortest
