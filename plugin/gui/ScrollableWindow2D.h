#pragma once

#include "gui/GUIElement.h"

struct ScrollableWindow2DDef : CommonDef
{
    juce::Rectangle<int> canvasRect;           // the visible window, element-local unscaled pixels
    juce::Rectangle<int> verticalScrollZone;   // a drag or the wheel here scrolls vertically
    juce::Rectangle<int> horizontalScrollZone; // and here horizontally

    juce::String check (const DefinitionLimits& limits) const;
};

// A window onto a content area made of its children: its canvas is the content area, sized to
// the children and scrolled by drag and wheel in two zones; with clipsChildren set it clips
// the children to the window.
class ScrollableWindow2D : public GUIElement
{
public:
    using Definition = ScrollableWindow2DDef;
    static constexpr TickPhase tickPhase = TickPhase::BeforeProduct;

    static constexpr float wheelPixels = 100.0f;

    ScrollableWindow2D (ScrollableWindow2DDef* def, GUICommons* commons, OpenGLMultiImage* image);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void setVisibleGL (bool visible) override;
    void update() override;
    void updateCanvas (GUIElement* changedChild) override;
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;
    juce::Rectangle<double> getSpecificClipWindow() override;

    juce::Rectangle<int> windowRect, verticalZone, horizontalZone;
    ScrollableWindow2DDef* def = nullptr;
    int32_t lastDragOffset[2] = { 0, 0 };

    // How many times the children were laid out again (the test of "only when something moved").
    int getRelayoutCount() const noexcept { return relayouts; }

private:
    void clampCanvas();
    void relayoutChildren();

    juce::Rectangle<double> laidOutCanvas; // the canvas the children were last laid out on
    int relayouts = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollableWindow2D)
};
