/*
 * Answers the host's questions about the product and forwards channel counts and muting to the
 * engine; audio, parameters and state are handled by the base class. The constructors delegate in
 * a chain, from environment to user to preset folder, so only the last one builds the managers.
 * The editor comes from a factory set after construction.
 */
#include "processor/PluginProcessor.h"

PluginProcessor::PluginProcessor (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table)
    : PluginProcessor (engine, table, ProductFolders::User::fromEnvironment())
{
}

PluginProcessor::PluginProcessor (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table, const ProductFolders::User& user)
    : PluginProcessor (engine, table, ProductFolders::presetFolder (productString, user))
{
}

PluginProcessor::PluginProcessor (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table, const juce::File& presetFolder)
    : PluginProcessorCommons (engine, table)
{
    // Called once the base is complete, because checking a settings element's tag calls the
    // virtual getName, which this class overrides.
    createStateAndPresetManagers (presetFolder);
}

PluginProcessor::~PluginProcessor() = default;

const juce::String PluginProcessor::getName() const
{
    // The settings tag derives from this text, so after a change, states and presets saved earlier
    // no longer match and are ignored.
    return productString;
}

double PluginProcessor::getTailLengthSeconds() const
{
    return static_cast<double> (getEngine().getTailLength());
}

bool PluginProcessor::acceptsMidi() const { return false; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::hasEditor() const { return editorFactory != nullptr; }

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int) { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

void PluginProcessor::numChannelsChanged()
{
    getEngine().numChannelsChanged (getTotalNumInputChannels(), getTotalNumOutputChannels());
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Guards the unchecked getReference (0) below and refuses additional buses such as a
    // sidechain.
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;
    const int in = layouts.inputBuses.getReference (0).size();
    const int out = layouts.outputBuses.getReference (0).size();
    // Mono input is accepted because the base feeds channel 0 to both dry sides.
    return (in == 1 || in == 2) && out == 2;
}

void PluginProcessor::mute (bool shouldMute)
{
    getEngine().setMute (shouldMute);
}

juce::String PluginProcessor::getProductSafeString() const
{
    return juce::String (productString).replaceCharacter (' ', '_');
}

