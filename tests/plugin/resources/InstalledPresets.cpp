/*
 * Compares a live processor with presets on disk: one function checks parameter values against a
 * file's XML, and the other builds a processor for a user and calls the first after construction
 * and after each step of the walk. One processor serves all the steps, so their order matters: the
 * undo count is read before anything else loads, and the walk starts from the preset construction
 * left current.
 */
#include "InstalledPresets.h"

#include "processor/PresetManager.h"
#include "processor/StateManager.h"
#include "product/Product.h"

#include "MenuLines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrotest
{
// Sorted without regard to case, which is why "default" stands between "Dark Space" and "Mono
// Check".
const juce::StringArray factoryMenuOrder { "Bright Space", "Dark Space", "default", "Mono Check", "Mono To Stereo", "Ping-Pong",
                                           "Placed Left", "Slow Motion", "Subtle Widening", "Wide Chorus", "Wide Room" };

void expectValuesOf (PluginProcessor& p, const juce::File& preset)
{
    const auto e = juce::parseXML (preset);
    // A file that can't be parsed ends only this call; the caller carries on with the failure
    // recorded.
    ASSERT_NE (e, nullptr) << preset.getFileName();
    for (int i = 0; i < p.getNumParameterObjects(); ++i)
    {
        const auto* parameter = p.getParameterObject (i);
        // A missing attribute reads as 0, so it goes unnoticed where the parameter is itself at 0.
        const auto written = (float) e->getDoubleAttribute (parameter->name);
        // The tolerance follows the parameter's range: a span of 100 allows 0.0001.
        const auto rounding = parameter->type == Switch ? 0.0f : 1.0e-6f * std::abs (parameter->maxValue - parameter->minValue);
        EXPECT_NEAR (parameter->getPlainValue(), written, rounding) << preset.getFileName() << ": " << parameter->name;
    }
}

void expectFactoryPresetsWorkFor (const ProductFolders::User& user, const juce::File& folder)
{
    const auto tavro = Product::createProcessor (user);
    auto& processor = *tavro;
    processor.setBulkChangeWait (0);
    auto& presets = *processor.getPresetManager();
    const auto factory = folder.getChildFile ("Factory Presets");

    // The default preset loads at construction, one undo step per parameter.
    ASSERT_NE (presets.presetFolder, nullptr) << folder.getFullPathName();
    EXPECT_EQ (*presets.presetFolder, folder);
    const auto defaultPreset = factory.getChildFile ("default.xml");
    EXPECT_EQ (presets.getCurrentPresetPath (0), defaultPreset.getFullPathName());
    expectValuesOf (processor, defaultPreset);
    EXPECT_EQ (processor.getStateManager()->undoManagers[0]->getUndoDescriptions().size(), processor.getNumParameterObjects());

    // The menu: the copy item, then every factory preset in order.
    juce::PopupMenu menu;
    juce::Array<juce::String> paths;
    presets.buildPresetMenu (menu, paths);
    juce::StringArray expected { "1 Copy from B", "-", "[Factory Presets]" };
    // The copy item has number 1, so the eleven presets run from 2 to 12.
    for (int i = 0; i < factoryMenuOrder.size(); ++i)
        expected.add (juce::String (i + 2) + " " + factoryMenuOrder[i]);
    expected.add ("[/]");
    EXPECT_EQ (describeMenu (menu), expected);

    // Next and previous walk the same order from the default preset, round and back. The
    // editor's display refresh makes each loaded preset the current one.
    juce::String shown;
    ASSERT_TRUE (presets.refreshPresetDisplay (shown));
    EXPECT_EQ (shown, "default");
    const int n = factoryMenuOrder.size();
    const int start = factoryMenuOrder.indexOf ("default");
    // Eleven steps forward end on "default" again, so the backward pass can count from the same
    // start.
    for (const bool next : { true, false })
        for (int step = 1; step <= n; ++step)
        {
            ASSERT_TRUE (presets.loadAdjacentPreset (next));
            ASSERT_TRUE (presets.refreshPresetDisplay (shown));
            // The remainder of a negative number is negative in C++, hence the added n: three
            // steps back from 2 give -1, then 10, "Wide Room".
            const int at = ((next ? start + step : start - step) % n + n) % n;
            EXPECT_EQ (shown, factoryMenuOrder[at]) << (next ? "next " : "previous ") << step;
            expectValuesOf (processor, factory.getChildFile (factoryMenuOrder[at] + ".xml"));
        }
}
}
