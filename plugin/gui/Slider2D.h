#pragma once

#include "gui/GUIElement.h"
#include "processor/Broadcaster.h"
#include "processor/ParamStructType.h"

#include <cstdint>

// The axis a slider travels and is dragged along; any other value: no travel and no drag.
enum class SliderOrientation : int32_t
{
    Vertical = 0,
    Horizontal = 1
};

struct Slider2DDef : CommonDef
{
    int32_t handleWidth = 0;  // unscaled pixels; a knob uses its whole area
    int32_t handleHeight = 0;
    int32_t stateCount = 2;   // 2 or more
    int32_t frameCount = 1;   // film-strip frames on the atlas
    int32_t framesPerColumn = 1;
    bool recordUndo = false;  // the closing record of a drag or wheel movement asks for undo
    int32_t audioParameterIndex = -1;
    SliderOrientation orientation = SliderOrientation::Vertical;
    int32_t highlightImageIndex = -1;
    juce::Rectangle<float> highlightTextureRect;

    juce::String check (const DefinitionLimits& limits) const;
};

// The knob and fader: a normalised value shown as one of stateCount states, changed by drag
// and wheel, reset by a double click, following its parameter on every tick. The host gesture
// spans the whole drag or wheel movement; drag and wheel each own it, and it ends when the
// last owner lets go (or when the slider goes).
class Slider2D : public GUIElement,
                 public Broadcaster<ParamStructType>
{
public:
    using Definition = Slider2DDef;
    static constexpr TickPhase tickPhase = TickPhase::BeforeProduct;

    static constexpr float dragStepPerPixel = 0.003f;
    static constexpr float fineFactor = 0.3f;       // drag with Shift
    static constexpr float wheelStep = 0.1f;
    static constexpr float fineWheelFactor = 0.1f;  // wheel with Shift
    static constexpr int64_t wheelIdleTicks = 20;   // the wheel movement ends on the tick after

    // Whether a wheel movement is open (its closing record not yet sent).
    enum class WheelState : int32_t
    {
        Resting = 0,
        Open = 2
    };

    Slider2D (Slider2DDef* def, GUICommons* commons, OpenGLMultiImage* image, OpenGLMultiImage* highlightImage);
    ~Slider2D() override;

    // Sends a record every time; the value is held to 0..1. The third argument is not used.
    void setValue (float newValue, bool recordUndo, bool unused = false);

    // The state a value shows: truncate(value x (stateCount - 1)).
    int stateForValue (float v) const;

    void setVisibleGL (bool visible) override;
    void update() override;
    // Counts a tick towards the end of a wheel movement and ends it once the wheel has rested;
    // also on the ticks when nothing is drawn, so a hidden editor leaves no gesture open.
    void endRestingWheel();
    int getAudioParameterIndex() const override;
    void setHighlightColour (juce::Colour colour) override;
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // Whether this slider holds the host gesture of its parameter (by drag, wheel or both).
    bool holdsGesture() const noexcept { return dragOwnsGesture || wheelOwnsGesture; }

    Slider2DDef* def = nullptr;
    float value = 0.0f;
    int32_t lastDragDistance = 0;
    WheelState wheelState = WheelState::Resting;
    int64_t ticksSinceWheel = 0;
    bool pressed = false;

private:
    void showValue();
    void takeGesture (bool& owner);
    void releaseGesture (bool& owner);

    int stateCount = 2;
    bool dragOwnsGesture = false;
    bool wheelOwnsGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider2D)
};
