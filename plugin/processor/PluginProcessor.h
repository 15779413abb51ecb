#pragma once

#include "processor/PluginProcessorCommons.h"
#include "processor/ProductFolders.h"

#include <functional>

// The product's processor: the host answers of Tavro.
class PluginProcessor : public PluginProcessorCommons
{
public:
    // The preset folder is the one of the user the environment names.
    PluginProcessor (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table);
    // As above, for the given user's folders.
    PluginProcessor (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table, const ProductFolders::User& user);
    // As above, with the preset folder itself given.
    PluginProcessor (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table, const juce::File& presetFolder);
    ~PluginProcessor() override;

    static constexpr const char* productString = "drosvel audio tavro";

    const juce::String getName() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    // The host's thread, while no audio runs: passes the new channel counts to the engine.
    void numChannelsChanged() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void mute (bool shouldMute) override;
    juce::String getProductSafeString() const override;

    // What createEditor makes; the product gives it (product/Product). Without one the
    // processor has no editor.
    using EditorFactory = std::function<juce::AudioProcessorEditor* (PluginProcessor&)>;
    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }

private:
    EditorFactory editorFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
