#pragma once

#include "editor/GUI.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <memory>

// Tavro as a host gets it: the product's processor on the product's engine and parameter table,
// whose editor is the product's editor on the product's GUI definition. The one place that
// joins the layers; the plug-in factory (createPluginFilter) is here too.
class Product
{
public:
    // The preset folder of the user the environment names, as the plug-in factory makes it.
    static std::unique_ptr<PluginProcessor> createProcessor();
    // For the given user's folders.
    static std::unique_ptr<PluginProcessor> createProcessor (const ProductFolders::User& user);
    // With the preset folder itself given.
    static std::unique_ptr<PluginProcessor> createProcessor (const juce::File& presetFolder);

    // The editor the processor's createEditor makes, on the given GUI (a fresh one unless given).
    static PluginEditor* createEditor (PluginProcessor& processor, std::unique_ptr<GUI> gui = nullptr);

private:
    static std::unique_ptr<PluginProcessor> withEditor (std::unique_ptr<PluginProcessor> processor);
};
