#pragma once

#include "processor/PluginProcessorCommons.h"

// The product's processor: the host answers of Tavro.
class PluginProcessor : public PluginProcessorCommons
{
public:
    PluginProcessor (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table);
    // As above, with the preset folder given (tests point it at a folder of their own).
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
    juce::String getProductSafeString() override;

    // "/Library/Application Support/Ostrevan/drosvel audio tavro/Presets", on every platform,
    // because the installer puts the factory presets there.
    static juce::File standardPresetFolder();

    // Builds a processor on the product's engine and table, as the plug-in factory does.
    static PluginProcessor* create();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
