/*
 * Opens the preset dialogs through JUCE's asynchronous windows, so every call returns at once. A
 * chosen file or menu item comes back later through the callback passed in, which may be empty.
 * The file chooser has to outlast the call that opens it, so it is held in a member.
 */
#include "editor/JucePresetUserInterface.h"

JucePresetUserInterface::JucePresetUserInterface() = default;
JucePresetUserInterface::~JucePresetUserInterface() = default;

void JucePresetUserInterface::chooseFile (FileDialog kind, const juce::String& title, const juce::File& startFolder,
                                          const juce::String& pattern, std::function<void (const juce::File&)> onChosen)
{
    // A second request while a dialog is open replaces the chooser, so the first dialog closes and
    // its callback never runs.
    chooser = std::make_unique<juce::FileChooser> (title, startFolder, pattern, true, false);

    const int flags = kind == FileDialog::save
                          ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting
                          : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (flags, [done = std::move (onChosen)] (const juce::FileChooser& fc)
    {
        // After a cancel the result is an empty juce::File, which the receiver has to check for.
        if (done != nullptr)
            done (fc.getResult());
    });
}

void JucePresetUserInterface::showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen)
{
    // The look is shared and held by the callback as well, so it outlives the open menu even when
    // this object goes first.
    juce::SharedResourcePointer<PresetMenuLookAndFeel> look;
    juce::PopupMenu shown (menu);
    shown.setLookAndFeel (&look.get());
    shown.showMenuAsync (juce::PopupMenu::Options(), [look, done = std::move (onChosen)] (int id)
    {
        // An id of 0 means the menu was dismissed without a choice.
        if (done != nullptr)
            done (id);
    });
}

void JucePresetUserInterface::showAlert (const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
}
