/*
 * Builds the editor's elements and, on every update, copies the processor's state into them
 * through the connection. Clicks travel the other way: an element's record reaches the named
 * actions, which use the desktop and switch views through callbacks into this object. An update
 * refreshes the meters first, because the signal lanes then decide from the meter levels whether
 * to pulse. The preset name, the speaker pictures and the A/B button follow.
 */
#include "editor/GUI.h"

#include "processor/AudioFXParameter.h"
#include "processor/EditorConnection.h"
#include "processor/ElementNames.h"
#include "processor/Peak.h"

#include <algorithm>
#include <cmath>

GUI::GUI() = default;

GUI::~GUI()
{
    // Has to happen here, while this class's members still exist; a base class destructor would
    // run after they are gone.
    shutdownOpenGL();
}

void GUI::build()
{
    // The connection is dereferenced here, so it must be set before build is called.
    actions = std::make_unique<NamedActions> (*connection, [this]() -> GUIDesktop& { return getDesktop(); },
                                              [this] (Views v) { showView (v); },
                                              [this] { return (Views) baseView; });
    createGUI();

    // The search needs the elements that createGUI makes. The first match wins, and the pointer
    // stays null when there is none, so its users test it. The element lists keep ownership.
    for (auto& b : elementsOf<Button2D>())
        if (slotButton == nullptr && b->def != nullptr && b->def->name == ElementNames::slot)
            slotButton = b.get();
    for (auto& l : elementsOf<Label2D>())
        if (presetLabel == nullptr && l->def != nullptr && l->def->name == ElementNames::presetName)
            presetLabel = l.get();
}

void GUI::receiveData (ParamStructType* record)
{
    if (record != nullptr && actions != nullptr)
        actions->perform (record->elementName);
}

// Picks a meter picture, with the loudest at index 0 and silence at the last. Squaring gives quiet
// levels more of the pictures: with 101 states, level 0 gives 100, level 0.5 gives 25 and level 1
// gives 0. NaN counts as silence.
int GUI::meterBarState (float level, int stateCount) noexcept
{
    if (stateCount < 1)
        return 0;
    const float l = std::isnan (level) ? 0.0f : std::clamp (level, 0.0f, 1.0f);
    const float m = 1.0f - 0.999f * l;
    return std::clamp ((int) ((float) (stateCount - 1) * m * m), 0, stateCount - 1);
}

void GUI::updateGUIElements()
{
    // The meter and preset name steps use the connection without a test of their own and rely on
    // this one.
    if (! contextReady.load() || connection == nullptr)
        return;

    updateMeters();
    updateLanes();
    updatePresetName();
    updateSpeakers();

    // The A/B button shows the current slot, whatever it was last clicked to.
    if (slotButton != nullptr)
    {
        const float slot = connection->getCurrentSlot() == 1 ? 1.0f : 0.0f;
        if (slotButton->value != slot)
            slotButton->setValue (slot, true, false);
    }
}

void GUI::updateMeters()
{
    for (auto& meter : elementsOf<Levelmeter2D>())
    {
        // A hidden meter leaves its peak for the next one that shows it.
        if (! meter->visibleGL || meter->def == nullptr)
            continue;
        const int channel = meter->def->meterChannel;
        if (! juce::isPositiveAndBelow (channel, (int) Peak::count))
            continue;

        const float peak = connection->takePeak (channel);
        const float v = std::isnan (peak) ? 0.0f : std::clamp (peak, 0.0f, 1.0f);
        // The level only rises here, so a lower peak leaves the bar where it is.
        meter->level = std::max (meter->level, v);
        // The exact comparison works because clamping turns every peak of 1 or more into exactly
        // 1.
        if (meter->level == 1.0f)
            meter->setClipMarkAlpha (1.0f);
        meter->showBarState (meterBarState (meter->level, meter->getStateCount()));
    }
}

void GUI::updateLanes()
{
    // The lanes show the signal's flow: with no signal there is none to show.
    const bool flowing = std::any_of (elementsOf<Levelmeter2D>().begin(), elementsOf<Levelmeter2D>().end(),
                                      [] (const auto& meter) { return meter->level > signalFloor; });
    for (auto& lane : elementsOf<SignalLane2D>())
        lane->pulsing = flowing;
}

void GUI::updatePresetName()
{
    juce::String name;
    if (! connection->takePresetNameChange (name))
        return;
    if (presetLabel != nullptr)
        presetLabel->label.setText (name, juce::dontSendNotification);
}

SpeakerAnimation::Inputs GUI::readSpeakerInputs() const
{
    SpeakerAnimation::Inputs in;
    // A parameter that is not found reads as 0 in both helpers.
    auto plain = [this] (int i) { auto* p = getParameter (i); return p != nullptr ? p->getPlainValue() : 0.0f; };
    auto normalised = [this] (int i) { auto* p = getParameter (i); return p != nullptr ? p->getValue() : 0.0f; };

    in.pan = plain (AudioFXParameterDEF::pan);
    in.width = plain (AudioFXParameterDEF::width);
    in.size = plain (AudioFXParameterDEF::size);
    in.panDryBypass = plain (AudioFXParameterDEF::pan_dry_bypass);
    in.panWetInvert = plain (AudioFXParameterDEF::pan_wet_invert);
    in.feedback = normalised (AudioFXParameterDEF::feedback);
    in.phaseLeft = normalised (AudioFXParameterDEF::phase_left);
    in.phaseRight = normalised (AudioFXParameterDEF::phase_right);
    in.wetGain = normalised (AudioFXParameterDEF::wet_gain);
    if (auto* size = getParameter (AudioFXParameterDEF::size))
    {
        in.sizeType = size->type;
        in.sizeMin = size->minValue;
        in.sizeMax = size->maxValue;
    }
    if (connection != nullptr)
    {
        in.lfoLeft = connection->getLfoDisplacement (0);
        in.lfoRight = connection->getLfoDisplacement (1);
    }
    return in;
}

void GUI::updateSpeakers()
{
    const auto frame = SpeakerAnimation::compute (readSpeakerInputs());
    // Strips pair with speakers by list order, and a surplus on either side is left alone.
    const auto count = std::min (elementsOf<FilmStripImage2D>().size(), (size_t) SpeakerAnimation::numSpeakers);
    for (size_t k = 0; k < count; ++k)
    {
        auto& strip = *elementsOf<FilmStripImage2D>()[k];
        strip.position = frame.positions[k];
        // Speakers 1 and 2 keep the opacity they start with.
        if (k >= 2 && strip.alphaGL != frame.opacities[k])
            strip.setAlphaGL (frame.opacities[k]);
    }
}
