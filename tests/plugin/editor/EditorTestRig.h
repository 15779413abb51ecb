#pragma once

#include "EditorCapture.h"
#include "FrameChecks.h"

#include "editor/PluginEditor.h"
#include "editor/SpeakerAnimation.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetManager.h"
#include "processor/StateManager.h"
#include "processor/StateTestRig.h"
#include "product/Product.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace editortest
{
// The product's processor on its engine, with a preset folder of its own.
struct Plugin
{
    Plugin() : product (Product::createProcessor (tree.presets)), processor (*product)
    {
        processor.setBulkChangeWait (0);
    }

    AudioFXParameter& param (int index) { return *processor.getParameterObject (index); }

    statetest::TempTree tree;
    std::unique_ptr<PluginProcessor> product;
    PluginProcessor& processor;
};

// The editor open on the desktop, as a host shows it.
struct OpenEditor
{
    explicit OpenEditor (PluginProcessor& processor, int framesToKeep = 0)
        : gui (new CapturingGUI (framesToKeep)),
          editor (Product::createEditor (processor, std::unique_ptr<GUI> (gui)))
    {
        editor->addToDesktop (0);
        editor->setTopLeftPosition (10, 10);
        editor->setVisible (true);
    }

    ~OpenEditor() { editor.reset(); }

    // Until the context is up and the GUI has ticked `ticks` times since.
    bool waitReady (int ticks = 1)
    {
        return pumpMessagesUntil ([this, ticks] { return gui->contextReady.load() && gui->tickCount >= ticks; });
    }

    bool waitTicks (int ticks)
    {
        const auto start = gui->tickCount;
        return pumpMessagesUntil ([this, start, ticks] { return gui->tickCount >= start + ticks; });
    }

    EditorFrame frame()
    {
        EditorFrame f;
        EXPECT_TRUE (gui->capture (f)) << "no frame drawn";
        return f;
    }

    // Until the editor has drawn nothing for `quietTicks` ticks in a row.
    bool waitAtRest (int quietTicks = 10, int timeoutMs = 15000)
    {
        auto drawn = gui->getFramesDrawn();
        auto since = gui->tickCount;
        return pumpMessagesUntil ([&]
        {
            if (gui->getFramesDrawn() != drawn)
            {
                drawn = gui->getFramesDrawn();
                since = gui->tickCount;
            }
            return gui->tickCount - since >= quietTicks;
        }, timeoutMs);
    }

    CapturingGUI* gui;
    std::unique_ptr<PluginEditor> editor;
};

// Points of the main view's background that no element covers, wherever the speakers move.
std::vector<juce::Point<int>> backgroundAnchors (const GUI_DEFCommons& def);

// Whether the frame shows the background image at the anchors; the reason when it does not.
::testing::AssertionResult showsBackground (const EditorFrame& frame, const GUI_DEFCommons& def);

// Whether a point lies clear of every element of the main view and of every place a speaker
// can reach.
bool isFreeBackground (const GUI_DEFCommons& def, juce::Point<int> point);
} // namespace editortest
