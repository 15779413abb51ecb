#pragma once

#include "gui/GUIElement.h"

#include <vector>

// How a meter's bar shows its states; any other value cuts one picture as CutToLevel does.
enum class MeterBarMode : int32_t
{
    FilmStrip = 0, // one film-strip frame per state
    CutToLevel = 1 // one picture, cut to the level
};

// Which way a cut bar grows; any other value draws nothing.
enum class MeterBarDirection : int32_t
{
    Up = 0,       // from the bottom
    Down = 1,     // from the top
    Leftward = 2, // from the right
    Rightward = 3 // from the left
};

struct Levelmeter2DDef : CommonDef
{
    int32_t stateCount = 2;      // state 0 the full bar, the last the empty bar
    int32_t meterChannel = 0;    // which engine peak value feeds the meter
    MeterBarMode barMode = MeterBarMode::CutToLevel;
    int32_t framesPerColumn = 1; // film-strip meter only
    MeterBarDirection barDirection = MeterBarDirection::Up;
    std::vector<int32_t> linkedMeters; // positions in the runtime's level-meter list

    juce::String check (const DefinitionLimits& limits) const;
};

// A level bar with a clip mark above it. The product GUI feeds the level; the meter lets it
// fall back by itself, and a click clears the clip mark here and on the linked meters.
class Levelmeter2D : public GUIElement
{
public:
    using Definition = Levelmeter2DDef;
    static constexpr TickPhase tickPhase = TickPhase::AfterProduct;

    static constexpr float fallBackPerTick = 0.98f;

    Levelmeter2D (Levelmeter2DDef* def, GUICommons* commons, OpenGLMultiImage* image);

    void mouseDown (const juce::MouseEvent& event) override;
    void initGL() override;
    void setVisibleGL (bool visible) override;
    void update() override;
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;

    // What the product GUI writes each tick: the bar's state (held to the states there are)
    // and the clip mark's alpha.
    void showBarState (int state);
    void setClipMarkAlpha (float alpha);
    float getClipMarkAlpha() const;
    int getStateCount() const noexcept { return stateCount; }
    int getBarSubMesh() const;
    int getClipMarkSubMesh() const;

    Levelmeter2DDef* def = nullptr;
    float level = 0.0f;

private:
    int stateCount = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Levelmeter2D)
};
