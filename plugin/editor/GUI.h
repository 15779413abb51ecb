#pragma once

#include "editor/NamedActions.h"
#include "editor/SpeakerAnimation.h"
#include "gui/GUICommons.h"

#include <memory>

// The product GUI: on every tick it moves the level meters, the preset name, the sixteen
// speakers and the A/B button; the named actions of its buttons go to NamedActions.
//
// Message thread, except what the render thread calls through the runtime.
class GUI : public GUICommons
{
public:
    GUI();
    // Stops the render thread first: it calls into this object and reads what the runtime owns.
    ~GUI() override;

    // Once guiDef, editor and connection are set: builds the elements and finds the
    // ones the tick drives.
    void build();

    void updateGUIElements() override;
    void receiveData (ParamStructType* record) override;

    // The bar state a level (0..1) shows on a meter of stateCount states: state 0 is the full bar.
    static int meterBarState (float level, int stateCount) noexcept;

    // The signal lanes move while a level meter's level is above this (about -90 dBFS), so an
    // editor without audio rests.
    static constexpr float signalFloor = 3.2e-5f;

    // What the speakers read this tick: the parameters and the LFO movement.
    SpeakerAnimation::Inputs readSpeakerInputs() const;

    // The product's named actions (the help menu's manual among them); null before build().
    NamedActions* getNamedActions() const noexcept { return actions.get(); }

    // The elements the tick drives by name; null when the definition has none.
    Button2D* getSlotButton() const noexcept { return slotButton; }
    Label2D* getPresetLabel() const noexcept { return presetLabel; }

private:
    void updateMeters();
    void updateLanes();
    void updatePresetName();
    void updateSpeakers();

    std::unique_ptr<NamedActions> actions;
    Button2D* slotButton = nullptr;
    Label2D* presetLabel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUI)
};
