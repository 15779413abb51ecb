#pragma once

#include "processor/PluginProcessor.h"

#include <juce_core/juce_core.h>

namespace tavrotest
{
// The factory presets in the order the preset menu and the arrows take them.
extern const juce::StringArray factoryMenuOrder;

// Every parameter's value as the preset file gives it. Values travel as normalised values, so a
// plain value may come back a rounding step away (30 ms as 29.999998 ms); switches land exactly.
void expectValuesOf (PluginProcessor& processor, const juce::File& preset);

// What a user whose preset folder (presetFolder, as the test expects it) holds the factory presets
// gets from a processor made for them:
// Factory Presets/default.xml loaded at construction (one undo step per parameter), every factory
// preset in the preset menu in order, and next and previous walking them round and back, each
// load setting every value of its file.
void expectFactoryPresetsWorkFor (const ProductFolders::User& user, const juce::File& presetFolder);
}
