#pragma once

#include "gui/GUIElement.h"

#include <vector>

// Where a module's two rows of parts go.
enum class ModuleArrangement : int32_t
{
    ColumnsFirstLeft = 0,  // first side at the left edge, second just right of the base
    ColumnsFirstRight = 1, // the two columns swapped
    RowsFirstTop = 2,      // first side at the top edge, second just below the base
    RowsFirstBottom = 3    // the two rows swapped
};

struct Module2DDef : CommonDef
{
    ModuleArrangement arrangement = ModuleArrangement::ColumnsFirstLeft;
    std::vector<int32_t> firstSideParts;  // indices into areas (size) and textureRects (picture)
    std::vector<int32_t> secondSideParts;

    juce::String check (const DefinitionLimits& limits) const;
};

// A draggable element: a base picture with two rows of parts on opposite sides. Dragging
// moves it within its parent; a scrollable parent follows with its content area.
class Module2D : public GUIElement
{
public:
    using Definition = Module2DDef;
    static constexpr TickPhase tickPhase = TickPhase::AfterProduct;

    Module2D (Module2DDef* def, GUICommons* commons, OpenGLMultiImage* image);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void setVisibleGL (bool visible) override;
    void update() override {}
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;

    // The place a part takes along its side: where the first starts and the gap after each
    // (negative lengths clamped to 0).
    static std::vector<int> spreadParts (const std::vector<int>& sizes, int sideLength);

    Module2DDef* def = nullptr;
    juce::Point<int> lastMousePosition;

private:
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module2D)
};
