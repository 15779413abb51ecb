#pragma once

#include "gui/GUIElement.h"

#include <vector>

// The way a lane's segments run, the pulses with them; any other value places no segment.
enum class LaneDirection : int32_t
{
    RightToLeft = 0,
    LeftToRight = 1,
    BottomToTop = 2,
    TopToBottom = 3
};

struct SignalLane2DDef : CommonDef
{
    LaneDirection laneDirection = LaneDirection::RightToLeft;
    int32_t segmentSize = 1;   // unscaled pixels, 1 or more
    float pulseLength = 1.0f;  // lit ramp of one period, pixels
    float pulseGap = 0.0f;     // dark part of one period, pixels
    float pulseSpeed = 0.0f;   // pixels per tick, at most one period
    std::vector<int32_t> conditionParameters;
    std::vector<bool> conditionStates; // false: needs the parameter on; true: needs it off

    juce::String check (const DefinitionLimits& limits) const;
};

// A line of short segments along which a sawtooth pulse pattern moves; shown only while its
// condition parameters are in the given states.
class SignalLane2D : public GUIElement
{
public:
    using Definition = SignalLane2DDef;
    static constexpr TickPhase tickPhase = TickPhase::AfterProduct;

    SignalLane2D (SignalLane2DDef* def, GUICommons* commons, OpenGLMultiImage* image);

    void setVisibleGL (bool visible) override;
    void update() override;
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;

    // Whether the conditions let the lane show (its view aside).
    bool conditionsHold() const;
    // Each segment's alpha for the current phase, before the element's alpha.
    std::vector<float> segmentAlphas() const;

    SignalLane2DDef* def = nullptr;
    float laneLength = 0.0f;
    float pulsePhase = 0.0f;
    int32_t segmentCount = 0;
    // Whether the pattern moves on the ticks; while it does not, the lane shows it standing.
    bool pulsing = true;

private:
    float period() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalLane2D)
};
