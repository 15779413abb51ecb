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

    // The help menu's items.
    enum HelpItem
    {
        openManualItem = 1,
        productInfoItem = 2,
        downloadUpdatesItem = 3,
        websiteItem = 4
    };

    // The credits' links; the home page is the distributor's site, which the brand logo, the
    // help menu's website item and its product pages (below it) open too.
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

    static juce::PopupMenu makeHelpMenu();
    void helpMenuChosen (int id);
    // The page of a help-menu item (product info, downloads, the website); empty for another id.
    juce::URL getHelpLink (int itemId) const;
    // The manual: manualFile when set, else the installed place of the product's manual.
    juce::File getManualFile() const;

    // The manual the help menu opens; empty takes the installed place.
    juce::File manualFile;

private:
    void openLink (const juce::URL& url);

    EditorConnection& connection;
    std::function<GUIDesktop&()> desktop;
    std::function<void (Views)> showView;
    std::function<Views()> baseView;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NamedActions)
    JUCE_DECLARE_NON_COPYABLE (NamedActions)
};
