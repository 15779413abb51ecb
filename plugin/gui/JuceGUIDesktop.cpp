#include "gui/JuceGUIDesktop.h"

#include "gui/DesktopOpener.h"
#include "gui/PresetMenuLookAndFeel.h"

#include <algorithm>

JuceGUIDesktop::JuceGUIDesktop (juce::Component& ownerToServe) : owner (ownerToServe) {}

JuceGUIDesktop::~JuceGUIDesktop()
{
    chooser.reset();

    // A pop-up menu takes the mouse while it is open, so the open menu of this binary's JUCE is
    // this desktop's. It answers 0.
    if (*menusOpen > 0)
        juce::PopupMenu::dismissAllActiveMenus();

    // A box in its modal state is let go by JUCE's modal manager when it is deleted.
    for (auto& alert : alerts)
        delete alert.getComponent();
}

void JuceGUIDesktop::chooseFile (FileDialog kind, const juce::String& title, const juce::File& startFolder,
                                 const juce::String& pattern, std::function<void (const juce::File&)> onChosen)
{
    chooser = std::make_unique<juce::FileChooser> (title, startFolder, pattern, true, false);

    const int flags = kind == FileDialog::save
                          ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting
                          : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (flags, [done = std::move (onChosen)] (const juce::FileChooser& fc)
    {
        if (done != nullptr)
            done (fc.getResult());
    });
}

void JuceGUIDesktop::showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen)
{
    // The look is shared and held by the callback as well, so it outlives the open menu even when
    // this object goes first. A choice made after the component has gone answers 0.
    juce::SharedResourcePointer<PresetMenuLookAndFeel> look;
    juce::PopupMenu shown (menu);
    shown.setLookAndFeel (&look.get());
    ++*menusOpen;
    shown.showMenuAsync (juce::PopupMenu::Options().withDeletionCheck (owner),
                         [look, open = menusOpen, done = std::move (onChosen)] (int id)
    {
        --*open;
        if (done != nullptr)
            done (id);
    });
}

void JuceGUIDesktop::showAlert (const juce::String& title, const juce::String& text)
{
    // As AlertWindow::showMessageBoxAsync builds it, kept to close it with the component.
    auto* box = juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (title, text, TRANS ("OK"), {}, {},
                                                                               juce::MessageBoxIconType::WarningIcon, 1, nullptr);
    alerts.erase (std::remove_if (alerts.begin(), alerts.end(), [] (const auto& a) { return a == nullptr; }), alerts.end());
    alerts.emplace_back (box);
    box->enterModalState (true, nullptr, true);
}

bool JuceGUIDesktop::openURL (const juce::URL& url)
{
    return DesktopOpener::open (url.toString (true));
}
