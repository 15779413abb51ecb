#include "editor/NamedActions.h"

#include "processor/ElementNames.h"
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
    auto* presets = processor.presetManager.get();
    auto* state = processor.stateManager.get();

    if (name == ElementNames::openOverlay)
        showView (Views::OptionsMenu);
    else if (name == ElementNames::setupMenu)
    {
        juce::WeakReference<NamedActions> self (this);
        desktop().showMenu (makeSetupMenu(), [self] (int id)
        {
            if (self != nullptr)
                self->setupMenuChosen (id);
        });
    }
    else if (name == ElementNames::closeOverlay)
        showView (baseView());
    else if (name == ElementNames::presetName && presets != nullptr)
        presets->loadFromPresetList();
    else if ((name == ElementNames::nextPreset || name == ElementNames::previousPreset) && presets != nullptr)
        presets->loadAdjacentPreset (name == ElementNames::nextPreset);
    else if (name == ElementNames::slot && state != nullptr)
        state->switchSlot();
    else if (name == ElementNames::undo && state != nullptr)
        state->undo();
    else if (name == ElementNames::redo && state != nullptr)
        state->redo();
    else if (name == ElementNames::designerLink)
        desktop().openURL (juce::URL (designerPage));
    else if (name == ElementNames::homepageLink)
        desktop().openURL (juce::URL (homePage));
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
    auto* presets = processor.presetManager.get();
    if (presets == nullptr)
        return;

    switch (id)
    {
        case savePresetItem: presets->savePreset(); break;
        case loadPresetItem: presets->loadPreset(); break;
        case openPresetFolderItem:
            if (presets->presetFolder != nullptr)
                desktop().openURL (juce::URL (*presets->presetFolder));
            else
                presets->alertPresetFolderDoesNotExist();
            break;
        default: break;
    }
}
