/*
 * Turns an action's name into a call on the preset manager, the state manager, the desktop or the
 * view callbacks. Most names finish inside perform, but "setup" only opens a menu, and the item
 * picked there arrives later in setupMenuChosen. The item ids of SetupItem tie the menu's
 * construction to that second step, so both must use the same values.
 */
#include "editor/NamedActions.h"

#include "processor/PluginProcessorCommons.h"
#include "processor/PresetManager.h"
#include "processor/StateManager.h"

NamedActions::NamedActions (PluginProcessorCommons& owner, std::function<GUIDesktop&()> desktopToUse,
                            std::function<void (Views)> showViewFunction, std::function<Views()> baseViewFunction)
    : processor (owner),
      desktop (std::move (desktopToUse)),
      showView (std::move (showViewFunction)),
      baseView (std::move (baseViewFunction))
{
}

NamedActions::~NamedActions() = default;

void NamedActions::perform (const juce::String& name)
{
    // Either manager may be null. A name that needs the missing one then fails its condition,
    // matches nothing further down the chain and has no effect.
    auto* presets = processor.presetManager.get();
    auto* state = processor.stateManager.get();

    // The two preset steps share one branch: "presetNext" passes true to loadAdjacentPreset and
    // "presetPrevious" passes false.
    if (name == "splash")
        showView (Views::OptionsMenu);
    else if (name == "setup")
    {
        juce::WeakReference<NamedActions> self (this);
        desktop().showMenu (makeSetupMenu(), [self] (int id)
        {
            if (self != nullptr)
                self->setupMenuChosen (id);
        });
    }
    else if (name == "close setup")
        showView (baseView());
    else if (name == "presetDisplay" && presets != nullptr)
        presets->loadFromPresetList();
    else if ((name == "presetNext" || name == "presetPrevious") && presets != nullptr)
        presets->loadAdjacentPreset (name == "presetNext");
    else if (name == "ab" && state != nullptr)
        state->switchSlot();
    else if (name == "undo" && state != nullptr)
        state->undo();
    else if (name == "redo" && state != nullptr)
        state->redo();
    else if (name == "velmorand")
        desktop().openURL (juce::URL (designerPage));
    else if (name == "homepage")
        desktop().openURL (juce::URL (homePage));
}

juce::PopupMenu NamedActions::makeSetupMenu()
{
    // Item ids start at 1 because JUCE reports 0 for a menu closed without a choice.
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
    // Fetched afresh, since the choice arrives after perform has returned.
    auto* presets = processor.presetManager.get();
    if (presets == nullptr)
        return;

    switch (id)
    {
        case savePresetItem: presets->savePreset(); break;
        case loadPresetItem: presets->loadPreset(); break;
        // The folder is held by pointer and may be null, in which case the user gets an alert
        // instead of an opened folder.
        case openPresetFolderItem:
            if (presets->presetFolder != nullptr)
                desktop().openURL (juce::URL (*presets->presetFolder));
            else
                presets->alertPresetFolderDoesNotExist();
            break;
        // A dismissed menu (id 0) ends here and changes nothing.
        default: break;
    }
}
