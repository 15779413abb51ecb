#pragma once

#include "gui/GUIElement.h"

#include <functional>

struct FilmStripImage2DDef : CommonDef
{
    // Called once per state at every layout with the element's first area in GUI coordinates,
    // which it may move and resize, and the state's alpha, which it sets.
    using Placement = std::function<void (int state, juce::Rectangle<double>& rect, float& alpha, int stateCount)>;

    int32_t stateCount = 1;      // 1 or more
    int32_t frameCount = 1;      // frames on the atlas
    int32_t framesPerColumn = 1; // per row for FilmStripMode::Rows
    bool halveForLowRes = true;
    Placement statePlacement;

    juce::String check (const DefinitionLimits& limits) const;
};

// One of many pre-placed states of a film strip, chosen on every tick by position (0..1),
// which the product GUI writes.
class FilmStripImage2D : public GUIElement
{
public:
    using Definition = FilmStripImage2DDef;
    static constexpr TickPhase tickPhase = TickPhase::AfterProduct;

    FilmStripImage2D (FilmStripImage2DDef* def, GUICommons* commons, OpenGLMultiImage* image);

    void mouseDown (const juce::MouseEvent& event) override;
    void setVisibleGL (bool visible) override;
    void update() override;
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;

    // The state a position shows: 0 the first, 1 the last; NaN and values outside 0..1 are held
    // to the ends.
    int stateForPosition (float position) const;
    int getStateCount() const noexcept { return stateCount; }

    FilmStripImage2DDef* def = nullptr;
    float position = 0.0f;
    std::vector<float> stateAlphas;

private:
    int stateCount = 1; // the record's, or 1 when the record was refused

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripImage2D)
};
