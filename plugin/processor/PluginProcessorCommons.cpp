#include "processor/PluginProcessorCommons.h"

#include "processor/PresetManager.h"
#include "processor/StateManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The editor's side of the processor: each member says its thread in EditorConnection.
class PluginProcessorCommons::EditorSide : public EditorConnection
{
public:
    explicit EditorSide (PluginProcessorCommons& p) : owner (p) {}

    juce::AudioProcessor& getProcessor() noexcept override { return owner; }
    juce::String getProductName() const override { return owner.getName(); }
    juce::String getProductSafeString() const override { return owner.getProductSafeString(); }

    int getNumParameterObjects() const noexcept override { return owner.getNumParameterObjects(); }
    AudioFXParameter* getParameterObject (int index) const noexcept override { return owner.getParameterObject (index); }

    bool recordUndoableChange (const ParamStructType& record) override
    {
        return owner.stateManager != nullptr && owner.stateManager->setParam (record);
    }

    float takePeak (int index) noexcept override
    {
        return juce::isPositiveAndBelow (index, (int) Peak::count) ? owner.audioFX->takePeak (index) : 0.0f;
    }

    float getLfoDisplacement (int side) const noexcept override { return owner.audioFX->getLfoDisplacement (side); }

    bool takePresetNameChange (juce::String& name) override
    {
        return presets() != nullptr && presets()->refreshPresetDisplay (name);
    }

    void showPresetNameAgain() noexcept override
    {
        if (presets() != nullptr)
            presets()->presetDisplayDirty = true;
    }

    void showPresetMenu() override
    {
        if (presets() != nullptr)
            presets()->loadFromPresetList();
    }

    bool loadAdjacentPreset (bool next) override { return presets() != nullptr && presets()->loadAdjacentPreset (next); }

    void savePresetAs() override
    {
        if (presets() != nullptr)
            presets()->savePreset();
    }

    void loadPresetFile() override
    {
        if (presets() != nullptr)
            presets()->loadPreset();
    }

    juce::File getPresetFolder() const override
    {
        return presets() != nullptr && presets()->presetFolder != nullptr ? *presets()->presetFolder : juce::File();
    }

    void alertPresetFolderMissing() override
    {
        if (presets() != nullptr)
            presets()->alertPresetFolderDoesNotExist();
    }

    int getCurrentSlot() const noexcept override { return owner.stateManager != nullptr ? owner.stateManager->getCurrentSlot() : 0; }

    void switchSlot() override
    {
        if (owner.stateManager != nullptr)
            owner.stateManager->switchSlot();
    }

    bool undo() override { return owner.stateManager != nullptr && owner.stateManager->undo(); }
    bool redo() override { return owner.stateManager != nullptr && owner.stateManager->redo(); }

    void attachDialogs (PresetUserInterface& dialogs) override
    {
        if (presets() != nullptr)
            presets()->attachDialogs (dialogs);
    }

    void detachDialogs (PresetUserInterface& dialogs) override
    {
        if (presets() != nullptr)
            presets()->detachDialogs (dialogs);
    }

private:
    PresetManager* presets() const noexcept { return owner.presetManager.get(); }

    PluginProcessorCommons& owner;
};

juce::AudioProcessor::BusesProperties PluginProcessorCommons::makeBuses (const AudioFXParameterDEF::DEFCommons& table)
{
    BusesProperties buses;
    if (table.numInputChannels > 0)
        buses = buses.withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (table.numInputChannels), true);
    if (table.numOutputChannels > 0)
        buses = buses.withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (table.numOutputChannels), true);
    return buses;
}

PluginProcessorCommons::PluginProcessorCommons (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table)
    : juce::AudioProcessor (makeBuses (*table)),
      parameterDefinitions (table),
      audioFX (engine),
      editorSide (std::make_unique<EditorSide> (*this))
{
    audioFX->processor = this;

    const auto& rows = parameterDefinitions->parameters;
    parameterObjects.reserve (rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        auto* parameter = new AudioFXParameter (this, row);
        addParameter (parameter);
        parameterObjects.push_back (parameter);

        auto& list = audioFX->smoothers.emplace_back();
        for (int s = 0; s < row.numSmoothers; ++s)
        {
            auto smoother = std::make_unique<ValueSmoother>();
            smoother->rate = row.smoothingRate;
            smoother->sampleRate = audioFX->getSampleRate();
            list.push_back (std::move (smoother));
        }
        audioFX->updateParameters ((int) i, true);
    }

    audioFX->initStateMachine();
}

PluginProcessorCommons::~PluginProcessorCommons()
{
    bypassBuffer.setSize (0, 0);
    audioFX.reset();
    parameterDefinitions.reset();
    stateManager.reset();
    presetManager.reset();
}

EditorConnection& PluginProcessorCommons::getEditorConnection() noexcept
{
    return *editorSide;
}

void PluginProcessorCommons::prepareToPlay (double sampleRate, int)
{
    audioFX->numChannelsChanged (getTotalNumInputChannels(), getTotalNumOutputChannels());
    audioFX->resetRequested.store (true);

    const int outputs = std::min (getTotalNumOutputChannels(), AudioFXCommons::maxChannels);
    if (bypassBuffer.getNumChannels() != outputs || bypassBuffer.getNumSamples() != AudioFXCommons::maxBlockSize)
        bypassBuffer.setSize (outputs, AudioFXCommons::maxBlockSize, false, false, true);

    crossfadeLength = static_cast<int32_t> (sampleRate) / bypassCrossfadesPerSecond;
    // A plug-in that is bypassed when the host prepares again stays dry instead of fading the
    // wet signal out once more.
    crossfadePosition = (lastBlockBypassed && ! firstBlock) ? 0 : crossfadeLength;

    // JUCE's LV2 wrapper prepares once, on the host's thread, right after it has begun to listen
    // to the processor. An LV2 host that does not ask for the values (patch:Get) learns them only
    // from the changes the wrapper reports, so every value is reported once here.
    if (wrapperType == wrapperType_LV2)
        announceParameterValues();
}

void PluginProcessorCommons::releaseResources()
{
}

void PluginProcessorCommons::reset()
{
    // A host resets to end whatever still sounds (a VST3 host stops and restarts processing):
    // the engine fades out and clears its delays and filters at its next block.
    audioFX->resetRequested.store (true);
}

void PluginProcessorCommons::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void PluginProcessorCommons::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void PluginProcessorCommons::process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    const int inputs = std::min (getTotalNumInputChannels(), AudioFXCommons::maxChannels);
    const int outputs = std::min (getTotalNumOutputChannels(), AudioFXCommons::maxChannels);
    // A host that renders without preparing, or hands over fewer channels than the layout has,
    // gets its buffer back untouched rather than a read past the end.
    if (buffer.getNumChannels() < std::max (inputs, outputs)
        || bypassBuffer.getNumChannels() < outputs
        || bypassBuffer.getNumSamples() < AudioFXCommons::maxBlockSize)
        return;

    const double rate = getSampleRate();
    if (rate != lastSampleRate)
    {
        lastSampleRate = rate;
        audioFX->setSampleRate (static_cast<int> (rate));
    }

    if (firstBlock)
    {
        firstBlock = false;
        crossfadePosition = bypassed ? crossfadeLength : 0;
    }
    lastBlockBypassed = bypassed;

    for (int offset = 0; offset < n; offset += AudioFXCommons::maxBlockSize)
        processPiece (buffer, offset, std::min (AudioFXCommons::maxBlockSize, n - offset), bypassed);
}

void PluginProcessorCommons::processPiece (juce::AudioBuffer<float>& buffer, int offset, int n, bool bypassed) noexcept
{
    const int inputs = std::min (getTotalNumInputChannels(), AudioFXCommons::maxChannels);
    const int outputs = std::min (getTotalNumOutputChannels(), AudioFXCommons::maxChannels);

    for (int ch = 0; ch < inputs; ++ch)
        audioFX->inputs[ch] = buffer.getReadPointer (ch, offset);

    const bool fading = bypassed ? crossfadePosition > 0 : crossfadePosition < crossfadeLength;
    const bool intoScratch = bypassed || fading;
    for (int ch = 0; ch < outputs; ++ch)
        audioFX->outputs[ch] = intoScratch ? bypassBuffer.getWritePointer (ch) : buffer.getWritePointer (ch, offset);

    audioFX->renderAudio (n);

    if (fading)
    {
        mix (buffer, offset, n, bypassed ? -1 : 1);
    }
    else if (bypassed && inputs == 1 && outputs == 2)
    {
        buffer.copyFrom (1, offset, buffer, 0, offset, n);
    }
}

void PluginProcessorCommons::mix (juce::AudioBuffer<float>& buffer, int offset, int n, int direction) noexcept
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = std::min (getTotalNumOutputChannels(), AudioFXCommons::maxChannels);
    const int32_t p0 = crossfadePosition;
    const float length = static_cast<float> (crossfadeLength);

    // The engine's output is always finite; the host's input may not be, and while the plug-in
    // fades a sample that is not a number must not reach the output through the dry side.
    constexpr float infinity = std::numeric_limits<float>::infinity();
    auto mixChannel = [&] (const float* dry, const float* wet, float* out)
    {
        int32_t position = p0;
        for (int i = 0; i < n; ++i)
        {
            position = direction > 0 ? std::min (position + 1, crossfadeLength) : std::max (position - 1, 0);
            const float g = static_cast<float> (position) / length;
            const float d = std::fabs (dry[i]) < infinity ? dry[i] : 0.0f;
            out[i] = (1.0f - g) * d + g * wet[i];
        }
    };

    if (inputs == 1 && outputs == 2)
    {
        // Right first: both sides take their dry signal from channel 0, which the left mix overwrites.
        mixChannel (buffer.getReadPointer (0, offset), bypassBuffer.getReadPointer (1), buffer.getWritePointer (1, offset));
        mixChannel (buffer.getReadPointer (0, offset), bypassBuffer.getReadPointer (0), buffer.getWritePointer (0, offset));
    }
    else
    {
        for (int ch = 0; ch < outputs; ++ch)
            mixChannel (buffer.getReadPointer (ch, offset), bypassBuffer.getReadPointer (ch), buffer.getWritePointer (ch, offset));
    }

    crossfadePosition = direction > 0 ? std::min (p0 + n, crossfadeLength) : std::max (p0 - n, 0);
}

void PluginProcessorCommons::createStateAndPresetManagers (const juce::File& presetFolderPath)
{
    stateManager = std::make_unique<StateManager> (this);
    // Stored only once the default preset is in: loading it does not go through the field.
    auto manager = std::make_unique<PresetManager> (this, presetFolderPath);
    presetManager = std::move (manager);
}

namespace
{
// A numeric attribute as a plain value: its leading decimal number, 0 when there is none and
// also when it is not finite, so no NaN or infinity reaches a parameter.
float readPlainNumber (const juce::XmlElement& element, const juce::String& name)
{
    double number = 0.0;
    if (ParameterText::parseLeadingNumber (element.getStringAttribute (name), number) != ParameterText::Parsed::number)
        return 0.0f;
    return static_cast<float> (number);
}

float clampToRange (const AudioFXParameter& p, float v)
{
    return std::clamp (v, std::min (p.minValue, p.maxValue), std::max (p.minValue, p.maxValue));
}

// Applies the parameter's attribute of a settings element and tells the host's listeners, since
// hosts that learn values only from notifications (LV2) would otherwise keep, and later send
// back, the old value. Answers the new normalised value, or -1 for a Text parameter.
float applySetting (AudioFXParameter& p, const juce::XmlElement& element)
{
    const auto name = p.getName (AudioFXParameter::attributeNameLength);
    if (p.type == Text)
    {
        p.setTextValue (element.getStringAttribute (name));
        return -1.0f;
    }
    // The same path as a host change: the object derives and stores the plain value itself.
    const float normalised = toNormalised (p.type, p.minValue, p.maxValue, clampToRange (p, readPlainNumber (element, name)));
    p.setValue (normalised);
    p.sendValueChangedMessageToListeners (normalised);
    return normalised;
}
}

void PluginProcessorCommons::announceParameterValues()
{
    for (auto* p : parameterObjects)
        p->sendValueChangedMessageToListeners (p->getValue());
}

juce::String PluginProcessorCommons::getSettingsTag() const
{
    return getName().removeCharacters (" ") + "PLUGINSETTINGS";
}

bool PluginProcessorCommons::isSettingsElement (const juce::XmlElement* element) const
{
    return element != nullptr && element->getTagName().equalsIgnoreCase (getSettingsTag());
}

std::unique_ptr<juce::XmlElement> PluginProcessorCommons::createSettingsElement (bool forHostState) const
{
    auto element = std::make_unique<juce::XmlElement> (getSettingsTag());
    for (auto* p : parameterObjects)
    {
        if (! (forHostState ? p->inHostState : p->inPresets))
            continue;
        if (p->type == Text)
            element->setAttribute (p->getName (AudioFXParameter::attributeNameLength), p->getTextValue());
        else
            element->setAttribute (p->getName (AudioFXParameter::attributeNameLength), static_cast<double> (p->getPlainValue()));
    }
    return element;
}

void PluginProcessorCommons::runMuted (const std::function<void()>& change)
{
    mute (true);
    if (bulkChangeWaitMilliseconds > 0)
        juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + (juce::uint32) bulkChangeWaitMilliseconds);
    audioFX->resetRequested.store (true);
    change();
    mute (false);
    if (presetManager != nullptr)
        presetManager->presetDisplayDirty = true;
}

void PluginProcessorCommons::loadFromPresetData (juce::XmlElement* element)
{
    if (! isSettingsElement (element))
        return;

    const juce::ScopedLock lock (stateLock);
    for (int i = 0; i < (int) parameterObjects.size(); ++i)
    {
        auto* p = parameterObjects[(size_t) i];
        if (! p->inPresets)
            continue;
        const float n = applySetting (*p, *element);
        if (p->type == Text)
            continue;

        ParamStructType record;
        record.elementName = p->getName (AudioFXParameter::attributeNameLength);
        record.audioParameterIndex = i;
        record.value = n;
        record.valueIsPlain = false;
        record.recordUndo = true;
        record.parameterType = p->type;
        if (stateManager != nullptr)
            stateManager->setParam (record);
    }
}

void PluginProcessorCommons::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    auto element = createSettingsElement (true);

    if (presetManager != nullptr && presetManager->presetFolder != nullptr)
    {
        const int slot = stateManager != nullptr ? stateManager->getCurrentSlot() : 0;
        const auto& path = presetManager->currentPresetPaths[slot];
        // Relative to the preset folder when it lies inside it; the whole path otherwise.
        element->setAttribute ("preset", path.fromLastOccurrenceOf (presetManager->presetFolder->getFullPathName(), false, true));
    }

    copyXmlToBinary (*element, destData);
}

void PluginProcessorCommons::setStateInformation (const void* data, int sizeInBytes)
{
    // JUCE's binary envelope: a magic number, the text's length, the text. A chunk shorter than
    // its text says it is was cut off and is refused whole.
    constexpr juce::uint32 xmlMagic = 0x21324356;
    constexpr int lengthOffset = 4;
    constexpr int headerSize = 8;
    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != xmlMagic)
        return;
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, lengthOffset));
    if (textLength <= 0 || textLength > sizeInBytes - headerSize)
        return;
    const auto element = PresetManager::parseDocument (
        juce::String::fromUTF8 (static_cast<const char*> (data) + headerSize, textLength));
    if (! isSettingsElement (element.get()))
        return;

    const juce::ScopedLock lock (stateLock);

    // The project file names the preset; only a regular file inside the preset folder is loaded.
    if (presetManager != nullptr && presetManager->presetFolder != nullptr)
    {
        const auto file = PresetManager::resolvePresetReference (*presetManager->presetFolder,
                                                                 element->getStringAttribute ("preset"));
        if (file != juce::File())
            presetManager->loadPresetFrom (file);
    }

    // The chunk's own values win over the preset's.
    for (auto* p : parameterObjects)
        if (p->inHostState)
            applySetting (*p, *element);
}
