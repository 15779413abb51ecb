/*
 * Keeps parameter changes undoable per slot and swaps whole sets of values between two slots. A
 * change becomes an Action built from the slot's snapshot and the new record; the undo manager
 * performs it, the Action broadcasts the record, receive() puts it into the parameter, and the
 * Action then stores it in the snapshot. Undo takes the same path with the old record. Switching
 * and copying write to the parameters directly, so they add no undo steps.
 */
#include "processor/StateManager.h"

#include "processor/AudioFXParameter.h"
#include "processor/PluginProcessorCommons.h"

#include <cmath>

StateManager::Action::Action (const ParamStructType& before, const ParamStructType& after, StateManager* owner)
    : oldState (before), newState (after), stateManager (owner)
{
}

void StateManager::Action::apply (const ParamStructType& state)
{
    // The broadcast hands out a record of its own, so a listener cannot alter the stored state.
    ParamStructType sent (state);
    broadcast (sent);
    // Undo and redo run on the current slot's history, so currentSlot is the slot this step was
    // recorded in.
    auto& snapshot = stateManager->snapshots[stateManager->currentSlot];
    const auto index = state.audioParameterIndex;
    if (index >= 0 && index < (int32_t) snapshot.size())
        snapshot[(size_t) index] = state;
}

bool StateManager::Action::perform()
{
    apply (newState);
    return true;
}

bool StateManager::Action::undo()
{
    apply (oldState);
    return true;
}

StateManager::StateManager (PluginProcessorCommons* owner)
    : processor (owner)
{
    undoManagers[0] = std::make_unique<juce::UndoManager>();
    undoManagers[1] = std::make_unique<juce::UndoManager>();
    numParameters = processor->getNumParameterObjects();
    // Both slots start from the same live values, so a first switch without changes alters
    // nothing.
    for (int i = 0; i < numParameters; ++i)
    {
        const auto record = liveRecord (i);
        snapshots[0].push_back (record);
        snapshots[1].push_back (record);
    }
}

StateManager::~StateManager()
{
    // The recorded actions point back to this object, so they are destroyed while its members
    // still exist.
    undoManagers[0].reset();
    undoManagers[1].reset();
}

ParamStructType StateManager::liveRecord (int index) const
{
    ParamStructType record;
    record.audioParameterIndex = index;
    if (auto* p = processor->getParameterObject (index))
    {
        record.value = p->getValue();
        record.text = p->getTextValue();
        record.parameterType = p->type;
    }
    return record;
}

bool StateManager::setParam (const ParamStructType& record)
{
    const auto index = record.audioParameterIndex;
    if (index < 0 || index >= numParameters)
        return false;

    const juce::ScopedLock lock (processor->getStateLock());
    auto action = std::make_unique<Action> (snapshots[currentSlot][(size_t) index], record, this);
    // The listener must be attached before perform(): the change reaches the parameter through the
    // broadcast, and without it just the snapshot would change.
    action->addListener (this);
    auto& history = *undoManagers[currentSlot];
    // Without a new transaction the undo manager would add this action to the previous one, and a
    // single undo would revert both.
    history.beginNewTransaction();
    // The undo manager takes ownership of the action, hence the release().
    return history.perform (action.release());
}

void StateManager::receive (ParamStructType* record)
{
    if (record != nullptr)
        applyRecord (*record);
}

void StateManager::applyRecord (const ParamStructType& record)
{
    auto* p = processor->getParameterObject (record.audioParameterIndex);
    if (p == nullptr || record.audioParameterIndex >= numParameters)
        return;

    // The parameter's own type decides, not what the record claims.
    if (p->type == Text)
    {
        p->setTextValue (record.text);
        return;
    }
    if (! std::isfinite (record.value))
        return;
    p->setValue (record.value);
    p->sendValueChangedMessageToListeners (record.value);
}

void StateManager::switchSlot()
{
    const juce::ScopedLock lock (processor->getStateLock());
    // The live values are captured before the slot index flips (1 - 0 = 1, 1 - 1 = 0); afterwards
    // they would overwrite the slot being entered.
    for (int i = 0; i < numParameters; ++i)
        snapshots[currentSlot][(size_t) i] = liveRecord (i);

    currentSlot = 1 - currentSlot;

    processor->runMuted ([this]
    {
        for (const auto& record : snapshots[currentSlot])
            applyRecord (record);
    });
}

void StateManager::copyFromOtherSlot()
{
    const juce::ScopedLock lock (processor->getStateLock());
    processor->runMuted ([this]
    {
        // The current slot's own snapshot takes in the copied values at the next switchSlot(),
        // which reads the live parameters.
        for (const auto& record : snapshots[1 - currentSlot])
            applyRecord (record);
    });
}

bool StateManager::undo()
{
    const juce::ScopedLock lock (processor->getStateLock());
    return undoManagers[currentSlot]->undo();
}

bool StateManager::redo()
{
    const juce::ScopedLock lock (processor->getStateLock());
    return undoManagers[currentSlot]->redo();
}
