/*
 * Joins engine, parameter table, folders and editor into the processor a host receives. Every
 * createProcessor overload ends in withEditor(), so each processor has its editor factory set
 * before the caller gets it.
 */
#include "product/Product.h"

#include "dsp/AudioFX.h"
#include "editor/GUI_DEF.h"

namespace
{
// The processor on the product's engine and table, for the folders given (a user's or a preset
// folder).
template <typename Folders>
std::unique_ptr<PluginProcessor> assemble (const Folders& folders)
{
    // The type of folders, a User or a File, selects the PluginProcessor constructor.
    return std::make_unique<PluginProcessor> (new AudioFX(), new AudioFXParameterDEF::DEF(), folders);
}
} // namespace

std::unique_ptr<PluginProcessor> Product::createProcessor()
{
    return createProcessor (ProductFolders::User::fromEnvironment());
}

std::unique_ptr<PluginProcessor> Product::createProcessor (const ProductFolders::User& user)
{
    return withEditor (assemble (user));
}

std::unique_ptr<PluginProcessor> Product::createProcessor (const juce::File& presetFolder)
{
    return withEditor (assemble (presetFolder));
}

PluginEditor* Product::createEditor (PluginProcessor& processor, std::unique_ptr<GUI> gui)
{
    return PluginEditor::create (processor.getEditorConnection(), std::make_unique<GUI_DEF>(), std::move (gui));
}

std::unique_ptr<PluginProcessor> Product::withEditor (std::unique_ptr<PluginProcessor> processor)
{
    // The lambda captures nothing and passes no GUI, so each editor gets the default null one.
    processor->setEditorFactory ([] (PluginProcessor& p) -> juce::AudioProcessorEditor* { return createEditor (p); });
    return processor;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in wrapper expects a raw pointer that it will own and delete, so the unique_ptr
    // gives it up.
    return Product::createProcessor().release();
}
