#include "StateTestRig.h"
#include "PreparedProcessor.h"

#include <functional>
#include <future>
#include <thread>

using namespace statetest;

TEST (StateManager, ADragIsUndoneByOneStep)
{
    Rig rig;
    rig.automate ("gain", 2.0f); // automation before the drag: not in the snapshot
    rig.record ("gain", 3.0f);

    // While dragging a slider sends records without undo; the release records one step.
    for (float v : { 4.0f, 5.0f, 6.0f, 7.0f })
        rig.automate ("gain", v);
    rig.record ("gain", 8.0f);
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 8.0f);
    EXPECT_EQ (rig.undoSteps (0), 2);

    EXPECT_TRUE (rig.state().undo());
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 3.0f);
    EXPECT_TRUE (rig.state().redo());
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 8.0f);
    // The first step's old state is the last recorded value, the default: automation is not in it.
    rig.state().undo();
    rig.state().undo();
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 0.0f);
    EXPECT_FALSE (rig.state().undo());
    EXPECT_EQ (rig.engine->frames(), 0);
}

TEST (StateManager, StepsKeepTheirOwnCopyOfTheRecord)
{
    // Senders fill one record again and again; a step keeps what it was given, and a listener
    // that alters what it receives alters nothing stored.
    Rig rig;
    auto& gain = rig.param ("gain");
    ParamStructType r;
    r.elementName = "gain";
    r.audioParameterIndex = 0;
    r.recordUndo = true;
    r.value = toNormalised (gain.type, gain.minValue, gain.maxValue, 6.0f);
    ASSERT_TRUE (rig.state().setParam (r));
    r.value = toNormalised (gain.type, gain.minValue, gain.maxValue, -12.0f);
    r.elementName = "changed afterwards";

    struct Spoiler : Listener<ParamStructType>
    {
        void receive (ParamStructType* record) override { record->value = 0.0f; }
    } spoiler;
    juce::Array<const juce::UndoableAction*> actions;
    rig.state().getCurrentUndoManager().getActionsInCurrentTransaction (actions);
    ASSERT_EQ (actions.size(), 1);
    auto* step = const_cast<StateManager::Action*> (dynamic_cast<const StateManager::Action*> (actions[0]));
    ASSERT_NE (step, nullptr);
    step->addListener (&spoiler);
    rig.state().undo();
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 0.0f);
    rig.state().redo();
    rig.state().undo();
    rig.state().redo();
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 6.0f);
    EXPECT_EQ (step->newState.elementName, juce::String ("gain"));
    EXPECT_FLOAT_EQ (rig.state().snapshots[0][0].value, toNormalised (gain.type, gain.minValue, gain.maxValue, 6.0f));
}

TEST (StateManager, ChangesMadeInTheWindowReachTheHost)
{
    // Undo, redo, the A/B switch, the copy and a preset load all report each value they set, so
    // a host that keeps its own copy (LV2) follows them.
    TempTree tree;
    const auto preset = tree.write ("Presets/p.xml", presetDocument ({ { "gain", -9.0f } }));
    struct Case
    {
        const char* name;
        std::function<void (Rig&)> act;
        float gain;
    };
    const std::vector<Case> cases {
        { "undo", [] (Rig& r) { r.state().undo(); }, 0.0f },
        { "redo", [] (Rig& r) { r.state().undo(); r.state().redo(); }, 4.0f },
        { "A/B switch", [] (Rig& r) { r.state().switchSlot(); }, 0.0f },
        { "copy from the other slot", [] (Rig& r) { r.state().copyFromOtherSlot(); }, 0.0f },
        { "preset load", [&] (Rig& r) { r.presets().loadPresetFrom (preset); }, -9.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (tree.presets);
        rig.processor->setBulkChangeWait (0);
        rig.record ("gain", 4.0f);
        HostListener host;
        rig.processor->addListener (&host);
        c.act (rig);
        rig.processor->removeListener (&host);
        EXPECT_FLOAT_EQ (rig.plain ("gain"), c.gain);
        ASSERT_EQ (host.seen.count (0), 1u) << "the host never heard of the change";
        EXPECT_EQ (host.seen[0], rig.param ("gain").getValue());
    }
}

TEST (StateManager, SwitchingToBAndBackRestoresA)
{
    Rig rig;
    rig.record ("gain", 3.0f);
    rig.automate ("pan", -0.5f); // without undo, still part of what A keeps
    const auto inA = rig.values();

    rig.state().switchSlot();
    EXPECT_EQ (rig.state().getCurrentSlot(), 1);
    expectValues (rig, tableDefaults());
    rig.record ("gain", -9.0f);
    rig.automate ("width", 20.0f);
    const auto inB = rig.values();

    rig.state().switchSlot();
    EXPECT_EQ (rig.state().getCurrentSlot(), 0);
    expectValues (rig, inA);
    rig.state().switchSlot();
    expectValues (rig, inB);
    EXPECT_EQ (rig.engine->frames(), 3);
    // Switching records nothing.
    EXPECT_EQ (rig.undoSteps (0), 1);
    EXPECT_EQ (rig.undoSteps (1), 1);
}

TEST (StateManager, UndoInBLeavesAAlone)
{
    Rig rig;
    rig.record ("gain", 1.0f);
    rig.record ("gain", 2.0f);
    rig.state().switchSlot();
    rig.record ("tilt", 3.0f);
    rig.record ("tilt", 4.0f);

    EXPECT_TRUE (rig.state().undo());
    EXPECT_TRUE (rig.state().undo());
    EXPECT_FALSE (rig.state().undo());
    EXPECT_FLOAT_EQ (rig.plain ("tilt"), 0.0f);
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 0.0f); // B's own value
    EXPECT_EQ (rig.undoSteps (0), 2);

    // A new step after an undo drops B's redo steps only.
    rig.state().redo();
    rig.record ("width", 50.0f);
    EXPECT_FALSE (rig.state().getCurrentUndoManager().canRedo());

    rig.state().switchSlot();
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 2.0f);
    EXPECT_TRUE (rig.state().undo());
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 1.0f);
    EXPECT_FLOAT_EQ (rig.plain ("tilt"), 0.0f);
}

TEST (StateManager, CopyFromTheOtherSlot)
{
    Rig rig;
    rig.record ("gain", 6.0f);
    rig.state().switchSlot();
    rig.record ("gain", -6.0f);
    rig.record ("size", 5.0f);

    rig.state().copyFromOtherSlot();
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 6.0f);
    EXPECT_FLOAT_EQ (rig.plain ("size"), 30.0f);
    EXPECT_EQ (rig.undoSteps (1), 2); // nothing recorded

    // B's snapshot kept its older values: the next recorded change undoes to them.
    rig.record ("gain", 1.0f);
    rig.state().undo();
    EXPECT_FLOAT_EQ (rig.plain ("gain"), -6.0f);

    // And A is untouched by the copy.
    rig.state().switchSlot();
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 6.0f);
    EXPECT_FLOAT_EQ (rig.plain ("size"), 30.0f);
}

TEST (StateManager, EachSlotKeepsItsLast3000Steps)
{
    Rig rig;
    auto& p = rig.param ("feedback");
    for (int i = 1; i <= 3001; ++i)
        rig.record ("feedback", (float) (i % 99));
    EXPECT_EQ (rig.undoSteps (0), 3000);
    int undone = 0;
    while (rig.state().undo())
        ++undone;
    EXPECT_EQ (undone, 3000);
    // The oldest step (default to 1) is gone: the history ends at the first step's result.
    EXPECT_NEAR (p.getPlainValue(), 1.0f, 1e-4f);
    EXPECT_EQ (rig.undoSteps (1), 0);
}

TEST (StateManager, RecordsOutsideTheParameterListAreIgnored)
{
    Rig rig;
    const auto before = rig.values();
    for (int index : { -1, 24, 1000 })
    {
        ParamStructType r;
        r.audioParameterIndex = index;
        r.value = 1.0f;
        r.recordUndo = true;
        EXPECT_FALSE (rig.state().setParam (r));
        rig.state().receive (&r);
    }
    // A record that claims the wrong type is applied by the parameter's own type.
    ParamStructType r;
    r.audioParameterIndex = 0;
    r.value = 1.0f;
    r.parameterType = Text;
    rig.state().receive (&r);
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 12.0f);
    rig.automate ("gain", 0.0f);
    expectValues (rig, before);
    EXPECT_EQ (rig.undoSteps (0), 0);
}

TEST (StateManager, EveryBulkChangeRunsInsideTheFadeFrame)
{
    TempTree tree;
    tree.write ("Presets/p.xml", presetDocument ({ { "gain", 9.0f } }));
    juce::XmlElement chunkElement (settingsTag);
    chunkElement.setAttribute ("gain", 9.0);
    chunkElement.setAttribute ("preset", "/p.xml");
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (chunkElement, chunk);

    struct Case
    {
        const char* what;
        std::function<void (Rig&)> run;
    };
    const Case cases[] = {
        { "preset load", [&] (Rig& r) { r.presets().loadPresetFrom (tree.presets.getChildFile ("p.xml")); } },
        { "preset menu", [&] (Rig& r) { r.presets().loadFromPresetList(); r.dialogs->answerMenu (2); } },
        { "A/B switch", [] (Rig& r) { r.state().switchSlot(); } },
        { "copy from the other slot", [] (Rig& r) { r.state().copyFromOtherSlot(); } },
        { "host state naming a preset", [&] (Rig& r) { r.processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (tree.presets);
        // B holds gain 9 so that the switch and the copy change something.
        rig.state().snapshots[1][0].value = toNormalised (Linear, -24.0f, 12.0f, 9.0f);
        rig.engine->resetRequested = false;
        rig.presets().presetDisplayDirty = false;

        c.run (rig);

        const auto& calls = rig.engine->calls;
        ASSERT_EQ (calls.size(), 2u);
        EXPECT_TRUE (calls[0].muted);
        EXPECT_FALSE (calls[0].resetPending);
        EXPECT_FLOAT_EQ (calls[0].gain, 0.0f); // muted before the change
        EXPECT_FALSE (calls[1].muted);
        EXPECT_TRUE (calls[1].resetPending);
        EXPECT_FLOAT_EQ (calls[1].gain, 9.0f); // unmuted after it
        EXPECT_GE (calls[1].timeMs - calls[0].timeMs, 19.0);
        EXPECT_TRUE (rig.presets().presetDisplayDirty);
    }

    // Single recorded changes, undo and redo run without it.
    Rig rig;
    rig.record ("gain", 1.0f);
    rig.state().undo();
    rig.state().redo();
    EXPECT_TRUE (rig.engine->calls.empty());
}

TEST (StateManager, HostStateCallsWaitForABulkChangeToFinish)
{
    TempTree tree;
    tree.write ("Presets/p.xml", presetDocument ({ { "gain", 9.0f }, { "size", 40.0f } }));
    Rig rig (tree.presets);
    rig.state().snapshots[1][0].value = toNormalised (Linear, -24.0f, 12.0f, 9.0f);

    // When the frame starts, a host thread asks for the state. It must see the change whole.
    std::future<juce::MemoryBlock> saved;
    rig.engine->onMute = [&] (bool muted)
    {
        if (muted && ! saved.valid())
            saved = std::async (std::launch::async, [&] { return rig.chunk(); });
    };
    rig.state().switchSlot();
    ASSERT_TRUE (saved.valid());
    const auto block = saved.get();
    auto e = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (e, nullptr);
    EXPECT_FLOAT_EQ ((float) e->getDoubleAttribute ("gain"), 9.0f);

    // And the other way round: a host restore that is loading a preset holds off the switch.
    juce::XmlElement chunkElement (settingsTag);
    chunkElement.setAttribute ("gain", -1.0);
    chunkElement.setAttribute ("preset", "/p.xml");
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (chunkElement, chunk);

    std::promise<void> hostInFrame;
    std::future<void> restored;
    rig.engine->onMute = [&, first = true] (bool muted) mutable
    {
        if (muted && first)
        {
            first = false;
            hostInFrame.set_value();
        }
    };
    restored = std::async (std::launch::async, [&] { rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); });
    hostInFrame.get_future().wait();
    const int slot = rig.state().getCurrentSlot();
    rig.state().switchSlot(); // waits until the restore has finished
    restored.wait();
    EXPECT_EQ (rig.state().getCurrentSlot(), 1 - slot);
    // The restore ended before the switch began, so the slot left kept its values.
    EXPECT_FLOAT_EQ (rig.state().snapshots[slot][0].value, toNormalised (Linear, -24.0f, 12.0f, -1.0f));
    rig.engine->onMute = nullptr;
}

TEST (StateManager, NoLockIsHeldWhileADialogIsOpenOrOnTheAudioThread)
{
    TempTree tree;
    Rig rig (tree.presets);

    rig.presets().loadPreset();
    ASSERT_NE (rig.dialogs->pendingFile, nullptr);
    auto got = std::async (std::launch::async, [&] { return rig.chunk(); });
    EXPECT_EQ (got.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    rig.dialogs->answerFile ({});

    rig.presets().loadFromPresetList();
    got = std::async (std::launch::async, [&] { return rig.chunk(); });
    EXPECT_EQ (got.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    rig.dialogs->answerMenu (0);

    // The audio thread renders while another thread holds the state lock.
    tavrotest::prepareOnLayout (*rig.processor, 2, 48000.0, 256);
    std::promise<void> locked, release;
    std::thread holder ([&]
    {
        const juce::ScopedLock lock (rig.processor->getStateLock());
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    auto rendered = std::async (std::launch::async, [&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        rig.processor->processBlock (buffer, midi);
    });
    EXPECT_EQ (rendered.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    release.set_value();
    holder.join();
}
