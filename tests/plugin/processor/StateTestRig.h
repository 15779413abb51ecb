#pragma once

#include "../PrivateFolder.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetManager.h"
#include "processor/PresetUserInterface.h"
#include "processor/StateManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace statetest
{
// An engine that records every mute call together with what it could see at that moment.
struct FrameEngine : AudioFXCommons
{
    struct MuteCall
    {
        bool muted;
        bool resetPending;
        double timeMs;
        float gain;
    };

    void initStateMachine() override {}
    void updateParameters (int, bool) override {}
    void resetStateMachine() override { resetRequested.store (false); }
    void renderAudio (int numSamples) override
    {
        for (int ch = 0; ch < numOutputChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                outputs[ch][i] = 0.0f;
    }
    void setMute (bool m) override
    {
        const float gain = processor != nullptr ? processor->getParameterObject (0)->getPlainValue() : 0.0f;
        calls.push_back ({ m, resetRequested.load(), juce::Time::getMillisecondCounterHiRes(), gain });
        if (onMute != nullptr)
            onMute (m);
    }

    int frames() const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.muted ? 1 : 0;
        return n;
    }

    std::vector<MuteCall> calls;
    std::function<void (bool)> onMute;
};

// What the fake dialogs were asked, and the answers still outstanding. Lives apart from the
// processor so a test can answer after the processor has gone.
struct FakeDialogs
{
    struct Alert
    {
        juce::String title, text;
    };

    std::vector<Alert> alerts;
    std::function<void (const juce::File&)> pendingFile;
    PresetUserInterface::FileDialog fileKind = PresetUserInterface::FileDialog::load;
    juce::String fileTitle, filePattern;
    juce::File fileStart;
    std::function<void (int)> pendingMenu;
    juce::PopupMenu menu;

    void answerFile (const juce::File& file)
    {
        auto callback = std::move (pendingFile);
        pendingFile = nullptr;
        ASSERT_NE (callback, nullptr) << "no file dialog open";
        callback (file);
    }

    void answerMenu (int id)
    {
        auto callback = std::move (pendingMenu);
        pendingMenu = nullptr;
        ASSERT_NE (callback, nullptr) << "no menu open";
        callback (id);
    }
};

struct FakeUserInterface : PresetUserInterface
{
    explicit FakeUserInterface (std::shared_ptr<FakeDialogs> d) : dialogs (std::move (d)) {}

    void chooseFile (FileDialog kind, const juce::String& title, const juce::File& start, const juce::String& pattern,
                     std::function<void (const juce::File&)> onChosen) override
    {
        dialogs->fileKind = kind;
        dialogs->fileTitle = title;
        dialogs->fileStart = start;
        dialogs->filePattern = pattern;
        dialogs->pendingFile = std::move (onChosen);
    }

    void showMenu (const juce::PopupMenu& m, std::function<void (int)> onChosen) override
    {
        dialogs->menu = m;
        dialogs->pendingMenu = std::move (onChosen);
    }

    void showAlert (const juce::String& title, const juce::String& text) override
    {
        dialogs->alerts.push_back ({ title, text });
    }

    std::shared_ptr<FakeDialogs> dialogs;
};

inline const juce::String settingsTag = "drosvelaudiotavroPLUGINSETTINGS";

// What a host's listener hears: the last value reported per parameter index. LV2 hosts learn
// values from these reports only.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { seen[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::map<int, float> seen;
};

// A temporary folder holding "Presets" (the preset folder) and whatever a test puts beside it.
struct TempTree
{
    TempTree()
    {
        root = tavrotest::makePrivateFolder ("tavro-state");
        presets = root.getChildFile ("Presets");
        presets.createDirectory();
    }
    ~TempTree() { root.deleteRecursively (false); }

    // Writes text to a path relative to root, creating folders on the way.
    juce::File write (const juce::String& relative, const juce::String& text) const
    {
        const auto file = root.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    juce::File root, presets;
};

// A preset document with the given attribute texts.
inline juce::String settingsDocument (const std::map<juce::String, juce::String>& attributes, const juce::String& tag = settingsTag)
{
    juce::XmlElement e (tag);
    for (const auto& [name, value] : attributes)
        e.setAttribute (name, value);
    return e.toString();
}

// A preset document holding every parameter at the plain value given, or its default.
inline juce::String presetDocument (const std::map<juce::String, float>& plain)
{
    const AudioFXParameterDEF::DEF table;
    juce::XmlElement e (settingsTag);
    for (const auto& row : table.parameters)
    {
        const auto it = plain.find (row.name);
        e.setAttribute (row.name, (double) (it != plain.end() ? it->second : row.defaultValue));
    }
    return e.toString();
}

// A plug-in instance on the recording engine and the fake dialogs.
struct Rig
{
    explicit Rig (const juce::File& presetFolder = {})
        : dialogs (std::make_shared<FakeDialogs>()),
          userInterface (dialogs),
          engine (new FrameEngine()),
          processor (std::make_unique<PluginProcessor> (engine, new AudioFXParameterDEF::DEF(), presetFolder))
    {
        presets().attachDialogs (userInterface);
    }

    PresetManager& presets() { return *processor->getPresetManager(); }
    StateManager& state() { return *processor->getStateManager(); }

    AudioFXParameter& param (const juce::String& name)
    {
        for (int i = 0; i < processor->getNumParameterObjects(); ++i)
            if (processor->getParameterObject (i)->name == name)
                return *processor->getParameterObject (i);
        ADD_FAILURE() << "no parameter " << name;
        return *processor->getParameterObject (0);
    }

    float plain (const juce::String& name) { return param (name).getPlainValue(); }

    // Sets a parameter the way host automation does: no undo step.
    void automate (const juce::String& name, float plainValue)
    {
        auto& p = param (name);
        p.setValue (toNormalised (p.type, p.minValue, p.maxValue, plainValue));
    }

    // Records a change the way a control does at the end of a gesture.
    void record (const juce::String& name, float plainValue)
    {
        auto& p = param (name);
        ParamStructType r;
        r.elementName = name;
        for (int i = 0; i < processor->getNumParameterObjects(); ++i)
            if (processor->getParameterObject (i) == &p)
                r.audioParameterIndex = i;
        r.value = toNormalised (p.type, p.minValue, p.maxValue, plainValue);
        r.recordUndo = true;
        r.parameterType = p.type;
        state().setParam (r);
    }

    std::vector<float> values()
    {
        std::vector<float> v;
        for (int i = 0; i < processor->getNumParameterObjects(); ++i)
            v.push_back (processor->getParameterObject (i)->getPlainValue());
        return v;
    }

    int undoSteps (int slot) { return state().undoManagers[slot]->getUndoDescriptions().size(); }

    juce::MemoryBlock chunk()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    std::shared_ptr<FakeDialogs> dialogs;
    FakeUserInterface userInterface; // outlives the processor, which points at it
    FrameEngine* engine;
    std::unique_ptr<PluginProcessor> processor;
};

// The table's defaults as plain values.
inline std::vector<float> tableDefaults()
{
    const AudioFXParameterDEF::DEF table;
    std::vector<float> v;
    for (const auto& row : table.parameters)
        v.push_back (row.defaultValue);
    return v;
}

// A value for every parameter away from its default: a switch at its other end, anything else
// 37 % up its range.
inline std::map<juce::String, float> offDefaultValues()
{
    const AudioFXParameterDEF::DEF table;
    std::map<juce::String, float> v;
    for (const auto& row : table.parameters)
        v[row.name] = row.type == Switch ? (row.defaultValue == row.minValue ? row.maxValue : row.minValue)
                                         : row.minValue + 0.37f * (row.maxValue - row.minValue);
    return v;
}

inline void expectValues (Rig& rig, const std::map<juce::String, float>& expected)
{
    for (const auto& [name, value] : expected)
    {
        auto& p = rig.param (name);
        EXPECT_NEAR (p.getPlainValue(), value, 1e-5f * std::abs (p.maxValue - p.minValue)) << name;
    }
}

inline void expectValues (Rig& rig, const std::vector<float>& expected)
{
    ASSERT_EQ (expected.size(), (size_t) rig.processor->getNumParameterObjects());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto& p = *rig.processor->getParameterObject ((int) i);
        EXPECT_NEAR (p.getPlainValue(), expected[i], 1e-5f * std::abs (p.maxValue - p.minValue)) << p.name;
    }
}
}
