// The real desktop's dialogs on a screen of the tests' own: a file chooser, a menu and an alert
// open while the component they serve goes, and none of them stays or answers.
#include "GLFrame.h"

#include "gui/JuceGUIDesktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
int openDialogs()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace

TEST (DesktopDialogs, CloseWithTheComponentTheyServeAndAnswerNothing)
{
    auto owner = std::make_unique<juce::Component>();
    owner->setBounds (20, 20, 200, 100);
    owner->addToDesktop (0);
    owner->setVisible (true);
    auto desktop = std::make_unique<JuceGUIDesktop> (*owner);

    int chosenFiles = 0;
    std::optional<int> menuAnswer;
    desktop->chooseFile (PresetUserInterface::FileDialog::save, "Save Preset", juce::File::getSpecialLocation (juce::File::tempDirectory),
                         "*.xml", [&] (const juce::File&) { ++chosenFiles; });
    desktop->showAlert ("ALERT", "Preset file could not be written.");
    juce::PopupMenu menu;
    menu.addItem (1, "Copy from B");
    desktop->showMenu (menu, [&] (int id) { menuAnswer = id; });

    ASSERT_TRUE (pumpMessagesUntil ([] { return openDialogs() == 3; })) << openDialogs() << " dialogs open";

    // What the editor's closing does: the desktop goes, then the component.
    desktop.reset();
    owner.reset();

    EXPECT_TRUE (pumpMessagesUntil ([] { return openDialogs() == 0; }, 3000)) << openDialogs() << " dialogs still open";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return menuAnswer.has_value(); }, 3000));
    EXPECT_EQ (menuAnswer.value_or (-1), 0) << "a menu closed so is dismissed";
    EXPECT_EQ (chosenFiles, 0) << "a chooser closed so answers nothing";
}
