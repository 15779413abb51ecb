#pragma once

#include "processor/ParamStructType.h"
#include "processor/PresetUserInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

class AudioFXParameter;

// Everything the editor may ask of the processor and have it do, and all it sees of it: the
// parameters, what the audio thread publishes for the meters and speakers, the preset name and
// the preset operations, the A/B slot and undo. The processor's own objects (engine, managers,
// state) stay behind it. It lives as long as the processor; an editor lives shorter.
class EditorConnection
{
public:
    virtual ~EditorConnection() = default;

    //==============================================================================
    // The processor as JUCE's editor base class takes it. Message thread.
    virtual juce::AudioProcessor& getProcessor() noexcept = 0;

    // The product's name and the form of it that links use (blanks as underscores). Any thread.
    virtual juce::String getProductName() const = 0;
    virtual juce::String getProductSafeString() const = 0;

    //==============================================================================
    // The parameters by index of the table; null outside it. Any thread; a parameter lives as
    // long as the processor.
    virtual int getNumParameterObjects() const noexcept = 0;
    virtual AudioFXParameter* getParameterObject (int index) const noexcept = 0;

    // A control's change that asks for undo: one step of the current slot's history, performed
    // at once (the parameter set, the host told). False, and nothing done, for a record that
    // names no parameter. Message thread.
    virtual bool recordUndoableChange (const ParamStructType& record) = 0;

    //==============================================================================
    // What the audio thread publishes once per block; any thread (the editor's tick).
    // A peak value (Peak::Index), read and set back to 0; 0 for another index.
    virtual float takePeak (int index) noexcept = 0;
    // How far the LFO moved one side's delays (0 left, 1 right) in the last block.
    virtual float getLfoDisplacement (int side) const noexcept = 0;

    //==============================================================================
    // The preset display. Message thread: when the preset the current slot shows may have
    // changed since the last call, answers true with its name (empty for none).
    virtual bool takePresetNameChange (juce::String& name) = 0;
    // Any thread: the next takePresetNameChange answers with the name, whatever changed.
    virtual void showPresetNameAgain() noexcept = 0;

    // Preset operations. Message thread. The dialogs they open answer later, through the
    // dialogs attached below; without a preset folder each shows the folder-missing alert.
    virtual void showPresetMenu() = 0;                 // presets, and the copy from the other slot
    virtual bool loadAdjacentPreset (bool next) = 0;   // in the current preset's folder
    virtual void savePresetAs() = 0;                    // asks for a file
    virtual void loadPresetFile() = 0;                  // asks for a file
    virtual juce::File getPresetFolder() const = 0;     // File() when there is none
    virtual void alertPresetFolderMissing() = 0;

    //==============================================================================
    // The comparison slots and the current slot's undo history. Message thread.
    virtual int getCurrentSlot() const noexcept = 0; // 0 A, 1 B
    virtual void switchSlot() = 0;
    virtual bool undo() = 0;
    virtual bool redo() = 0;

    //==============================================================================
    // The dialogs through which the preset operations ask the user. Message thread. An editor
    // attaches its own while it is open and detaches them when it closes; a detach of dialogs
    // that are not the attached ones changes nothing. With none attached nothing is shown and
    // every question is cancelled.
    virtual void attachDialogs (PresetUserInterface& dialogs) = 0;
    virtual void detachDialogs (PresetUserInterface& dialogs) = 0;
};
