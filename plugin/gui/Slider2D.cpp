#include "gui/Slider2D.h"

juce::String Slider2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

Slider2D::Slider2D (Slider2DDef* d, GUICommons* c, OpenGLMultiImage* i, OpenGLMultiImage* h) : GUIElement (d, c, i), def (d) { highlightImage = h; }
Slider2D::~Slider2D() = default;
void Slider2D::setValue (float, bool, bool) {}
int Slider2D::stateForValue (float) const { return 0; }
void Slider2D::setVisibleGL (bool v) { visible = v; }
void Slider2D::update() {}
int Slider2D::getAudioParameterIndex() const { return def != nullptr ? def->audioParameterIndex : -1; }
void Slider2D::setHighlightColour (juce::Colour) {}
void Slider2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
void Slider2D::mouseDown (const juce::MouseEvent&) {}
void Slider2D::mouseDrag (const juce::MouseEvent&) {}
void Slider2D::mouseUp (const juce::MouseEvent&) {}
void Slider2D::mouseDoubleClick (const juce::MouseEvent&) {}
void Slider2D::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void Slider2D::showValue() {}
void Slider2D::takeGesture (bool&) {}
void Slider2D::releaseGesture (bool&) {}
