#pragma once

#include "gui/GUICommons.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

class EditorConnection;

// The framework half of the editor: a fixed-size editor whose only content is its GUI, and the
// answers to the host's questions about which control shows which parameter.
class PluginEditorCommons : public juce::AudioProcessorEditor,
                            public juce::ComponentListener
{
public:
    // The editor of the processor behind the connection.
    PluginEditorCommons (EditorConnection& connection, std::unique_ptr<GUICommons> gui);
    // Deletes the GUI, whose destruction stops the render thread before anything else goes.
    ~PluginEditorCommons() override;

    // Highlights (or clears) every element that shows the parameter.
    void setControlHighlight (ParameterControlHighlightInfo info) override;
    // The automatable parameter that this very element controls, or -1.
    int getControlParameterIndex (juce::Component& component) override;

    virtual std::pair<int, int> getMinimumSize() = 0;

    EditorConnection& connection; // the processor's, which outlives the editor
    std::unique_ptr<GUICommons> gui;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditorCommons)
};
