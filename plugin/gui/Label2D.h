#pragma once

#include "gui/GUIElement.h"

// A text line drawn by JUCE rather than from an atlas; imageIndex is -1 and the areas and
// texture rectangles are not used.
struct Label2DDef : CommonDef
{
    int32_t justification = juce::Justification::centred; // JUCE justification flags
    juce::Font font;       // a face that is not installed falls back to the default sans-serif
    juce::Colour textColour { juce::Colours::white };

    juce::String check (const DefinitionLimits& limits) const;
};

// Shows a juce::Label, a child of the GUI runtime's component (not of the element), at the
// element's bounds. Placed right only as a root.
class Label2D : public GUIElement
{
public:
    using Definition = Label2DDef;
    static constexpr TickPhase tickPhase = TickPhase::AfterProduct;

    Label2D (Label2DDef* def, GUICommons* commons);
    ~Label2D() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void setVisibleGL (bool visible) override;
    void update() override {}
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;

    Label2DDef* def = nullptr;
    juce::Label label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Label2D)
};
