#include "gui/Button2D.h"

juce::String Button2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

Button2D::Button2D (Button2DDef* d, GUICommons* c, OpenGLMultiImage* i, OpenGLMultiImage* h) : GUIElement (d, c, i), def (d) { highlightImage = h; }
void Button2D::setValue (float, bool, bool) {}
void Button2D::setVisibleGL (bool v) { visible = v; }
void Button2D::update() {}
int Button2D::getAudioParameterIndex() const { return def != nullptr ? def->audioParameterIndex : -1; }
void Button2D::setHighlightColour (juce::Colour) {}
void Button2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
void Button2D::mouseEnter (const juce::MouseEvent&) {}
void Button2D::mouseExit (const juce::MouseEvent&) {}
void Button2D::mouseDown (const juce::MouseEvent&) {}
void Button2D::mouseUp (const juce::MouseEvent&) {}
int Button2D::getShownFrame() const { return 0; }
void Button2D::showFrame (int) {}
int Button2D::onFrame() const { return 1; }
