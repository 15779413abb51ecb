/*
 * Assembles the editor in create(): the GUI gets its definition, the editor takes it over and
 * fixes its own size, then the GUI is wired up, built and set ticking before it becomes visible.
 * The caller receives a raw pointer and must own it. From then on the editor only keeps the GUI
 * stretched over its whole area.
 */
#include "editor/PluginEditor.h"

#include "processor/EditorConnection.h"

PluginEditor::PluginEditor (EditorConnection& processorConnection, std::unique_ptr<GUI> newGui)
    : PluginEditorCommons (processorConnection, std::move (newGui)),
      productGui (static_cast<GUI*> (gui.get()))
{
}

PluginEditor::~PluginEditor() = default;

PluginEditor* PluginEditor::create (EditorConnection& processor, std::unique_ptr<GUI_DEFCommons> definition,
                                    std::unique_ptr<GUI> newGui)
{
    auto gui = newGui != nullptr ? std::move (newGui) : std::make_unique<GUI>();
    gui->guiDef = std::move (definition);

    auto* editor = new PluginEditor (processor, std::move (gui));
    auto& g = *editor->productGui;

    editor->setResizeLimits (width, height, width, height);
    editor->setResizable (false, false);
    editor->setSize (width, height);

    // These fields are filled before build() runs, so the GUI has its editor, connection and size
    // by then.
    g.editor = editor;
    g.connection = &processor;
    g.minimumSize = { width, height };
    g.build();
    g.startTicking();

    // The first ticks show the current preset's name, whatever changed while the editor was closed.
    processor.showPresetNameAgain();

    editor->addAndMakeVisible (g);
    // The editor itself takes no clicks, but its children still do.
    editor->setInterceptsMouseClicks (false, true);
    return editor;
}

void PluginEditor::paint (juce::Graphics&)
{
    // The GUI covers the whole editor.
}

void PluginEditor::resized()
{
    if (gui != nullptr)
        gui->setBounds (getLocalBounds());
}
