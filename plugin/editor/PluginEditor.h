#pragma once

#include "editor/GUI.h"
#include "editor/PluginEditorCommons.h"

#include <memory>

class EditorConnection;

// Tavro's editor: 970 x 574, not resizable, covered by the product GUI.
class PluginEditor : public PluginEditorCommons
{
public:
    static constexpr int width = 970;
    static constexpr int height = 574;

    // Builds the whole editor on the processor: the GUI (a fresh one unless given) on the
    // definition given, its elements, the 16 ms tick and the real dialogs for the preset code.
    static PluginEditor* create (EditorConnection& processor, std::unique_ptr<GUI_DEFCommons> definition,
                                 std::unique_ptr<GUI> gui = nullptr);

    ~PluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    std::pair<int, int> getMinimumSize() override { return { width, height }; }

    GUI* productGui = nullptr; // the same object as gui

private:
    PluginEditor (EditorConnection& processor, std::unique_ptr<GUI> gui);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
