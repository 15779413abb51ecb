#include "gui/Image2D.h"

juce::String Image2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

Image2D::Image2D (Image2DDef* d, GUICommons* c, OpenGLMultiImage* i) : GUIElement (d, c, i), def (d) {}
void Image2D::mouseDown (const juce::MouseEvent& e) { unfocusOnLeftPress (e); }
void Image2D::setVisibleGL (bool v) { visible = v; }
void Image2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
