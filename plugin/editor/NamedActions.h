#pragma once

#include "gui/GUIDesktop.h"
#include "gui/GUI_DEFCommons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EditorConnection;

// The product's named actions: what the buttons without a parameter do. The product GUI hands
// every such name here; views are switched through the callbacks it passes in.
//
// Message thread. Menus answer later; an answer that arrives after this object has gone does
// nothing.
class NamedActions
{
public:
    // The setup menu's items.
    enum SetupItem
    {
        savePresetItem = 1,
        loadPresetItem = 2,
        openPresetFolderItem = 3
    };

    // The credits' links.
    static constexpr const char* designerPage = "https://velmorand.example/";
    static constexpr const char* homePage = JucePlugin_ManufacturerWebsite;

    // The desktop is asked for at every action, so the GUI may change it at any time.
    NamedActions (EditorConnection& connection, std::function<GUIDesktop&()> desktop,
                  std::function<void (Views view)> showView, std::function<Views()> baseView);
    ~NamedActions();

    // Carries out the action named (exact, case-sensitive); any other name does nothing.
    void perform (const juce::String& name);

    static juce::PopupMenu makeSetupMenu();
    void setupMenuChosen (int id);

private:
    EditorConnection& connection;
    std::function<GUIDesktop&()> desktop;
    std::function<void (Views)> showView;
    std::function<Views()> baseView;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NamedActions)
    JUCE_DECLARE_NON_COPYABLE (NamedActions)
};
