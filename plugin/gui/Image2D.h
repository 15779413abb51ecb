#pragma once

#include "gui/GUIElement.h"

// A static picture: a CommonDef with nothing added. Only the first area and texture
// rectangle are used.
struct Image2DDef : CommonDef
{
    juce::String check (const DefinitionLimits& limits) const;
};

// One static picture from its atlas pair.
class Image2D : public GUIElement
{
public:
    using Definition = Image2DDef;
    static constexpr TickPhase tickPhase = TickPhase::Never;

    Image2D (Image2DDef* def, GUICommons* commons, OpenGLMultiImage* image);

    void mouseDown (const juce::MouseEvent& event) override;
    void setVisibleGL (bool visible) override;
    void update() override {}
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;

    Image2DDef* def = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Image2D)
};
