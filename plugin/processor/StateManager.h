#pragma once

#include "processor/Broadcaster.h"
#include "processor/Listener.h"
#include "processor/ParamStructType.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>
#include <vector>

class PluginProcessorCommons;

// The two comparison slots A and B, each with its own undo history and its own snapshot: one
// record per parameter holding the value last recorded for it in that slot.
//
// Runs on the message thread; a host state call that loads a preset records steps from the host's
// thread. Both hold the processor's state lock, which is never taken on the audio thread.
class StateManager : public Listener<ParamStructType>
{
public:
    // One undo step: the record before and after the change of one parameter.
    class Action : public juce::UndoableAction, public Broadcaster<ParamStructType>
    {
    public:
        Action (const ParamStructType& before, const ParamStructType& after, StateManager* owner);

        bool perform() override;
        bool undo() override;

        ParamStructType oldState;
        ParamStructType newState;
        StateManager* stateManager;

    private:
        void apply (const ParamStructType& state);
    };

    explicit StateManager (PluginProcessorCommons* owner);
    ~StateManager() override;

    // Records the change as one undo step of the current slot and applies it.
    bool setParam (const ParamStructType& record);

    // Applies a record to its parameter; no undo step, no snapshot change.
    void receive (ParamStructType* record) override;

    // The A/B switch: the slot being left keeps the live values, the other slot's values come back.
    void switchSlot();

    // The other slot's stored values replace the live ones; snapshots and histories stay.
    void copyFromOtherSlot();

    // Undo and redo on the current slot's history, under the state lock.
    bool undo();
    bool redo();

    int32_t getCurrentSlot() const noexcept { return currentSlot; }
    juce::UndoManager& getCurrentUndoManager() noexcept { return *undoManagers[currentSlot]; }

    PluginProcessorCommons* processor;
    std::unique_ptr<juce::UndoManager> undoManagers[2];
    int32_t numParameters = 0;
    std::vector<ParamStructType> snapshots[2];
    int32_t currentSlot = 0;

private:
    ParamStructType liveRecord (int index) const;
    void applyRecord (const ParamStructType& record);

    JUCE_DECLARE_NON_COPYABLE (StateManager)
};
