#pragma once

#include "gui/GUIElement.h"
#include "processor/Broadcaster.h"
#include "processor/ParamStructType.h"

// Press and release behaviour and number of frames of a button.
enum class ButtonType : int32_t
{
    ToggleFourFrame = 0,    // 4 frames; a press toggles and sends
    Toggle = 1,             // 2 frames; a press toggles and sends
    MomentaryFourFrame = 2, // 4 frames; the release sends 0
    Momentary = 3,          // 2 frames; the release sends 0
    Trigger = 4,            // 4 frames; the press sends 1
    ShowWhilePressed = 5    // 1 frame, drawn only while pressed; the release sends 0
};

struct Button2DDef : CommonDef
{
    ButtonType buttonType = ButtonType::Momentary;
    bool recordUndo = false;
    bool handCursor = false;
    int32_t audioParameterIndex = -1; // -1: a named action, sent under the element's name
    int32_t highlightImageIndex = -1; // multi-image of the control-highlight overlay
    juce::Rectangle<float> highlightTextureRect; // high-resolution atlas pixels

    juce::String check (const DefinitionLimits& limits) const;
};

// The push button and switch. A bound button sends each record inside a host gesture of its
// parameter and follows the parameter on every tick; an unbound one is a named action.
class Button2D : public GUIElement,
                 public Broadcaster<ParamStructType>
{
public:
    using Definition = Button2DDef;
    static constexpr TickPhase tickPhase = TickPhase::BeforeProduct;

    Button2D (Button2DDef* def, GUICommons* commons, OpenGLMultiImage* image, OpenGLMultiImage* highlightImage);

    // The one way the value changes with effect; notify sends a record even when the value
    // stays.
    void setValue (float newValue, bool updateImage, bool notify);

    void setVisibleGL (bool visible) override;
    void update() override;
    int getAudioParameterIndex() const override;
    void setHighlightColour (juce::Colour colour) override;
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    ButtonType getType() const noexcept { return type; }
    int getFrameCount() const noexcept { return frameCount; }
    // The frame the button's sub-mesh shows now.
    int getShownFrame() const;

    Button2DDef* def = nullptr;
    bool handCursor = false;
    float value = 0.0f;
    bool pressed = false;

private:
    void showFrame (int frame);
    int onFrame() const; // the frame a value of exactly 1 shows

    ButtonType type = ButtonType::Momentary;
    bool knownType = true; // an unknown type builds four frames on which nothing acts
    int frameCount = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button2D)
};
