/*
 * Owns the GUI and answers the host by walking its element list, from a parameter index to every
 * element with that index, or from one component back to its parameter.
 */
#include "editor/PluginEditorCommons.h"

#include "processor/AudioFXParameter.h"
#include "processor/EditorConnection.h"

PluginEditorCommons::PluginEditorCommons (EditorConnection& processorConnection, std::unique_ptr<GUICommons> newGui)
    : juce::AudioProcessorEditor (processorConnection.getProcessor()),
      connection (processorConnection),
      gui (std::move (newGui))
{
}

PluginEditorCommons::~PluginEditorCommons()
{
    // reset() empties the pointer before it deletes the GUI, so the null checks below hold even
    // for a call made during that deletion.
    gui.reset();
}

void PluginEditorCommons::setControlHighlight (ParameterControlHighlightInfo info)
{
    // -1 is the index of every element without a parameter, not a parameter of the host's.
    if (gui == nullptr || info.parameterIndex < 0)
        return;
    // The default Colour is fully transparent, and passing it on is how a highlight is cleared.
    const auto colour = info.isHighlighted ? info.suggestedColour : juce::Colour();
    for (auto* element : gui->elements)
        if (element != nullptr && element->getAudioParameterIndex() == info.parameterIndex)
            element->setHighlightColour (colour);
}

int PluginEditorCommons::getControlParameterIndex (juce::Component& component)
{
    if (gui == nullptr)
        return -1;
    for (auto* element : gui->elements)
    {
        // Matched by address, so a component nested inside an element gives -1.
        if (element != &component)
            continue;
        const int index = element->getAudioParameterIndex();
        if (auto* parameter = connection.getParameterObject (index); parameter != nullptr && parameter->isAutomatable())
            return index;
    }
    return -1;
}
