#include "gui/Module2D.h"

juce::String Module2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

Module2D::Module2D (Module2DDef* d, GUICommons* c, OpenGLMultiImage* i) : GUIElement (d, c, i), def (d) {}
void Module2D::mouseDown (const juce::MouseEvent&) {}
void Module2D::mouseDrag (const juce::MouseEvent&) {}
void Module2D::mouseUp (const juce::MouseEvent&) {}
void Module2D::setVisibleGL (bool v) { visible = v; }
void Module2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
std::vector<int> Module2D::spreadParts (const std::vector<int>& sizes, int) { return std::vector<int> (sizes.size(), 0); }
