/*
 * Turns a button's name into its action: a change of view, a menu, a web page, or a call on the
 * connection for presets, the slot, undo and redo. perform() compares the name with the known ones
 * and runs at most one branch. The two menus are built by static makers, shown through the desktop
 * and answered later with an item id, which setupMenuChosen() or helpMenuChosen() carries out.
 */
#include "editor/NamedActions.h"

#include "processor/EditorConnection.h"
#include "processor/ElementNames.h"
#include "processor/ProductFolders.h"

NamedActions::NamedActions (EditorConnection& owner, std::function<GUIDesktop&()> desktopToUse,
                            std::function<void (Views)> showViewFunction, std::function<Views()> baseViewFunction)
    : connection (owner),
      desktop (std::move (desktopToUse)),
      showView (std::move (showViewFunction)),
      baseView (std::move (baseViewFunction))
{
}

NamedActions::~NamedActions() = default;

void NamedActions::perform (const juce::String& name)
{
    if (name == ElementNames::openOverlay)
        showView (Views::OptionsMenu);
    else if (name == ElementNames::setupMenu)
    {
        // The answer comes after perform() has returned, so the callback holds a weak reference:
        // once this object is deleted, self reads as null and the answer is dropped, where a
        // captured this would dangle.
        juce::WeakReference<NamedActions> self (this);
        desktop().showMenu (makeSetupMenu(), [self] (int id)
        {
            if (self != nullptr)
                self->setupMenuChosen (id);
        });
    }
    else if (name == ElementNames::closeOverlay)
        showView (baseView());
    else if (name == ElementNames::presetName)
        connection.showPresetMenu();
    else if (name == ElementNames::nextPreset || name == ElementNames::previousPreset)
        connection.loadAdjacentPreset (name == ElementNames::nextPreset);
    else if (name == ElementNames::slot)
        connection.switchSlot();
    else if (name == ElementNames::undo)
        connection.undo();
    else if (name == ElementNames::redo)
        connection.redo();
    else if (name == ElementNames::designerLink)
        desktop().openURL (juce::URL (designerPage));
    else if (name == ElementNames::homepageLink || name == ElementNames::brandLogo)
        desktop().openURL (juce::URL (homePage));
    else if (name == ElementNames::help)
    {
        juce::WeakReference<NamedActions> self (this);
        desktop().showMenu (makeHelpMenu(), [self] (int id)
        {
            if (self != nullptr)
                self->helpMenuChosen (id);
        });
    }
}

juce::PopupMenu NamedActions::makeSetupMenu()
{
    juce::PopupMenu menu;
    menu.addItem (savePresetItem, "Save Preset", true, false);
    menu.addSeparator();
    menu.addItem (loadPresetItem, "Load Preset", true, false);
    menu.addSeparator();
    menu.addItem (openPresetFolderItem, "Open Preset Folder", true, false);
    return menu;
}

void NamedActions::setupMenuChosen (int id)
{
    // A menu closed without a choice answers 0, which no item uses, so it ends in default and does
    // nothing.
    switch (id)
    {
        case savePresetItem: connection.savePresetAs(); break;
        case loadPresetItem: connection.loadPresetFile(); break;
        case openPresetFolderItem:
            // An empty File stands for no preset folder and leads to the alert instead of an empty
            // address.
            if (const auto folder = connection.getPresetFolder(); folder != juce::File())
                desktop().openURL (juce::URL (folder));
            else
                connection.alertPresetFolderMissing();
            break;
        default: break;
    }
}

juce::PopupMenu NamedActions::makeHelpMenu()
{
    juce::PopupMenu menu;
    menu.addItem (openManualItem, "Open Manual...");
    menu.addSeparator();
    menu.addItem (productInfoItem, "Product Info...");
    menu.addItem (downloadUpdatesItem, "Download Updates...");
    menu.addItem (websiteItem, "Ostrevan Website...");
    return menu;
}

void NamedActions::helpMenuChosen (int id)
{
    // Every id but the manual's goes through getHelpLink(), even the 0 of a dismissed menu: that
    // gives an empty URL, which openLink() ignores.
    if (id != openManualItem)
    {
        openLink (getHelpLink (id));
        return;
    }

    const auto manual = getManualFile();

    if (! manual.existsAsFile())
        desktop().showAlert ("ALERT", "The manual is not installed.");
    else if (! desktop().openURL (juce::URL (manual)))
        desktop().showAlert ("ALERT", "The manual could not be opened.");
}

juce::URL NamedActions::getHelpLink (int itemId) const
{
    const juce::URL site (homePage);
    // Escaped as part of a path, not as a query parameter, before it is joined to the site; a
    // space would become %20.
    const auto product = juce::URL::addEscapeChars (connection.getProductSafeString(), false);

    switch (itemId)
    {
        case websiteItem: return site;
        case productInfoItem: return site.getChildURL ("plugins/" + product);
        case downloadUpdatesItem: return site.getChildURL ("downloads/" + product);
        default: return {};
    }
}

juce::File NamedActions::getManualFile() const
{
    // A path set in manualFile is returned even when no such file exists; helpMenuChosen() makes
    // that test.
    return manualFile != juce::File() ? manualFile : ProductFolders::manualFile (connection.getProductName());
}

void NamedActions::openLink (const juce::URL& url)
{
    if (! url.isEmpty())
        desktop().openURL (url);
}
