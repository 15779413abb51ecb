#pragma once

// What the element and runtime tests share: a plug-in instance on a small parameter table, a
// GUI runtime that records what it hands the product, a desktop that records what it is asked,
// a host that watches gestures, mouse events made by hand, and a synthetic definition with
// every element kind.
#include "MouseEvents.h"

#include "gui/GUICommons.h"
#include "processor/PluginProcessor.h"
#include "processor/StateManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace guitest
{
// The parameter table of the tests.
enum Param
{
    gain = 0,   // linear -24 .. 24 dB, 1 decimal
    freq = 1,   // logarithmic 20 .. 20000 Hz
    onOff = 2,  // switch 0 / 1, on
    flip = 3,   // switch 1 / -1 (inverted range), at 1
    title = 4,  // text
    mix = 5,    // linear 0 .. 100 %, 1 decimal
    numParams = 6
};

AudioFXParameterDEF::DEFCommons* makeTable();

// What a host in touch mode sees of one parameter.
struct HostWatch : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int index, bool starting) override;

    struct Events
    {
        int begins = 0, ends = 0;
        int open = 0;            // begins - ends
        int maxOpen = 0;         // nested gestures show as 2 or more
        int changesOutside = 0;  // value changes while no gesture was open
        std::vector<float> values;
    };

    std::map<int, Events> byIndex;
};

// Records what the runtime asks of the desktop; menus answer when the test says so.
struct FakeDesktop : GUIDesktop
{
    struct State
    {
        juce::PopupMenu menu;
        std::function<void (int)> pendingMenu;
        std::vector<std::pair<juce::String, juce::String>> alerts;
        std::vector<juce::String> opened;
        bool openSucceeds = true;
        std::function<void (const juce::File&)> pendingFile;
    };

    explicit FakeDesktop (std::shared_ptr<State> s) : state (std::move (s)) {}

    void chooseFile (FileDialog, const juce::String&, const juce::File&, const juce::String&,
                     std::function<void (const juce::File&)> onChosen) override
    {
        state->pendingFile = std::move (onChosen);
    }
    void showMenu (const juce::PopupMenu& m, std::function<void (int)> onChosen) override
    {
        state->menu = m;
        state->pendingMenu = std::move (onChosen);
    }
    void showAlert (const juce::String& title, const juce::String& text) override { state->alerts.emplace_back (title, text); }
    bool openURL (const juce::URL& url) override
    {
        state->opened.push_back (url.toString (true));
        return state->openSucceeds;
    }

    std::shared_ptr<State> state;
};

// The product half, as a test sees it.
class TestGUI : public GUICommons
{
public:
    ~TestGUI() override { shutdownOpenGL(); }

    void updateGUIElements() override
    {
        ++animationTicks;
        if (onAnimate)
            onAnimate();
    }
    void receiveData (ParamStructType* record) override { actions.push_back (*record); }

    int animationTicks = 0;
    std::vector<ParamStructType> actions;
    std::function<void()> onAnimate;
};

// A record sink: what a control broadcasts, kept.
struct RecordSink : Listener<ParamStructType>
{
    void receive (ParamStructType* r) override { records.push_back (*r); }
    std::vector<ParamStructType> records;
};

// A plug-in instance with its preset folder in a temporary place.
struct Plugin
{
    Plugin();
    ~Plugin();

    AudioFXParameter& param (int index) { return *processor->getParameterObject (index); }

    juce::File folder;
    std::unique_ptr<PluginProcessor> processor;
    HostWatch host;
};

using tavrotest::Mouse;

//==============================================================================
// Atlas images: cells of 8 x 8 low-resolution pixels (16 x 16 high), one colour each.
juce::Colour cellColour (int cell, bool highRes);
juce::Rectangle<float> cellRect (int column, int row, int columns = 1, int rows = 1); // high-resolution pixels
// The font: 94 glyphs of 8 x 8 (16 x 16 high) in one row; a glyph's colour tells it apart, and
// the space is transparent.
juce::Colour glyphColour (int glyph, bool highRes);

// A definition with at least one element of every kind, on a 240 x 160 GUI. See GuiRig.cpp for
// the places; tests find elements by name.
// A definition filled record by record, each taking the next id.
struct Definition : GUI_DEFCommons
{
    template <typename Def>
    Def& add (std::vector<Def>& list, Def d)
    {
        d.id = nextId();
        list.push_back (std::move (d));
        return list.back();
    }
};

struct SyntheticDefinition : Definition
{
    SyntheticDefinition();
};

constexpr int guiWidth = 240, guiHeight = 160;

// A runtime built from a definition on a plug-in instance, not on screen.
struct Runtime
{
    explicit Runtime (std::unique_ptr<GUI_DEFCommons> def = std::make_unique<SyntheticDefinition>(),
                      std::unique_ptr<TestGUI> gui = std::make_unique<TestGUI>());
    ~Runtime();

    template <typename T = GUIElement>
    T& element (const juce::String& name)
    {
        for (auto* e : gui->elements)
            if (e != nullptr && e->getName() == name)
                if (auto* t = dynamic_cast<T*> (e))
                    return *t;
        ADD_FAILURE() << "no element " << name;
        throw std::runtime_error ("no element");
    }

    // Ticks as if the OpenGL context were ready.
    void tick (int n = 1);

    Plugin plugin;
    std::shared_ptr<FakeDesktop::State> desktop = std::make_shared<FakeDesktop::State>();
    std::unique_ptr<TestGUI> gui;
};
} // namespace guitest
