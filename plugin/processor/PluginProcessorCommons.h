#pragma once

#include "processor/AudioFXCommons.h"
#include "processor/AudioFXParameter.h"
#include "processor/AudioFXParameterDEF.h"
#include "processor/EditorConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class PresetManager;
class StateManager;

// The framework layer between the host adapter and the product: builds the parameters from the
// table, drives the engine block by block and runs the 100 ms bypass crossfade.
class PluginProcessorCommons : public juce::AudioProcessor
{
public:
    // Takes ownership of the engine and the table.
    PluginProcessorCommons (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table);
    ~PluginProcessorCommons() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Applies a preset's settings element to the parameters, one undo step per numeric parameter.
    void loadFromPresetData (juce::XmlElement* element);

    // Tells the host's listeners the current value of every parameter. Not on the audio thread.
    void announceParameterValues();

    // The settings element's tag: the product name without blanks, then "PLUGINSETTINGS".
    juce::String getSettingsTag() const;
    bool isSettingsElement (const juce::XmlElement* element) const;

    // A settings element with the parameters of the host state or of presets, in index order.
    std::unique_ptr<juce::XmlElement> createSettingsElement (bool forHostState) const;

    // Runs a change of many parameters at once inside the fade frame: mute, wait for the fade,
    // reset the engine, the change, unmute, and the preset display flag.
    void runMuted (const std::function<void()>& change);

    virtual void mute (bool shouldMute) = 0;
    virtual juce::String getProductSafeString() const = 0;

    // Parameter i of the table, in host order. Safe on any thread.
    AudioFXParameter* getParameterObject (int index) const noexcept
    {
        return index >= 0 && index < (int) parameterObjects.size() ? parameterObjects[(size_t) index] : nullptr;
    }
    int getNumParameterObjects() const noexcept { return (int) parameterObjects.size(); }

    // Any thread: a parameter has raised its changed flag (called after raising it). A
    // read-modify-write, so notes from several threads form one release sequence and the audio
    // thread's exchange sees every flag raised before any of them.
    void noteParameterChange() noexcept { parameterChangePending.exchange (true, std::memory_order_release); }
    // Audio thread: whether any flag may be up since the last call, clearing the answer first, so
    // a flag raised during the scan that follows is seen by this scan or by the next call's.
    bool takeParameterChanges() noexcept
    {
        return parameterChangePending.load (std::memory_order_relaxed) && parameterChangePending.exchange (false, std::memory_order_acq_rel);
    }

    // What the editor may ask of this processor and have it do; as long-lived as the processor.
    EditorConnection& getEditorConnection() noexcept;

    // The processor's parts, for the product's processor, the managers and the tests; the editor
    // reaches none of them (it has the connection above). Null before the product's constructor
    // has made the managers.
    PresetManager* getPresetManager() const noexcept { return presetManager.get(); }
    StateManager* getStateManager() const noexcept { return stateManager.get(); }
    AudioFXCommons& getEngine() const noexcept { return *audioFX; }

    // Keeps host state calls and the message thread's preset, A/B and undo operations apart.
    // Never taken on the audio thread, never held while a dialog or menu is open.
    juce::CriticalSection& getStateLock() const noexcept { return stateLock; }

    // How long runMuted waits for the engine's mute fade (20 ms; tests and tools that render
    // without an audio thread wait for nothing).
    void setBulkChangeWait (int milliseconds) noexcept { bulkChangeWaitMilliseconds = milliseconds; }

    // The bypass crossfade lasts a tenth of a second (100 ms) at any sample rate.
    static constexpr int32_t bypassCrossfadesPerSecond = 10;

protected:
    // Creates the state manager and the preset manager and loads the factory default preset
    // from presetFolderPath; the product's constructor calls it once its name is in place.
    void createStateAndPresetManagers (const juce::File& presetFolderPath);

private:
    class EditorSide;

    static juce::AudioProcessor::BusesProperties makeBuses (const AudioFXParameterDEF::DEFCommons& table);
    void process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer, int offset, int numSamples, bool bypassed) noexcept;
    void mix (juce::AudioBuffer<float>& buffer, int offset, int numSamples, int direction) noexcept;

    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<StateManager> stateManager;
    std::unique_ptr<AudioFXParameterDEF::DEFCommons> parameterDefinitions;
    std::unique_ptr<AudioFXCommons> audioFX;
    std::unique_ptr<EditorSide> editorSide;
    juce::AudioBuffer<float> bypassBuffer;
    int32_t crossfadePosition = 0;
    int32_t crossfadeLength = 0;
    bool firstBlock = true;
    double lastSampleRate = 44100.0;
    int bulkChangeWaitMilliseconds = 20;
    mutable juce::CriticalSection stateLock;

    std::vector<AudioFXParameter*> parameterObjects;
    // Up from the start, so the first block looks at every flag.
    std::atomic<bool> parameterChangePending { true };
    // Whether the last processed block was bypassed, so a re-prepare keeps a bypassed plug-in dry.
    bool lastBlockBypassed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessorCommons)
};
