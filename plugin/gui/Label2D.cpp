#include "gui/Label2D.h"

juce::String Label2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

Label2D::Label2D (Label2DDef* d, GUICommons* c) : GUIElement (d, c, nullptr), def (d) {}
Label2D::~Label2D() = default;
void Label2D::mouseDown (const juce::MouseEvent& e) { unfocusOnLeftPress (e); }
void Label2D::setVisibleGL (bool v) { visible = v; }
void Label2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
