#include "gui/ScrollableWindow2D.h"

juce::String ScrollableWindow2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

ScrollableWindow2D::ScrollableWindow2D (ScrollableWindow2DDef* d, GUICommons* c, OpenGLMultiImage* i) : GUIElement (d, c, i), def (d) {}
void ScrollableWindow2D::mouseDown (const juce::MouseEvent&) {}
void ScrollableWindow2D::mouseDrag (const juce::MouseEvent&) {}
void ScrollableWindow2D::mouseUp (const juce::MouseEvent&) {}
void ScrollableWindow2D::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void ScrollableWindow2D::setVisibleGL (bool v) { visible = v; }
void ScrollableWindow2D::update() {}
void ScrollableWindow2D::updateCanvas (GUIElement*) {}
void ScrollableWindow2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
juce::Rectangle<double> ScrollableWindow2D::getSpecificClipWindow() { return windowRect.toDouble(); }
void ScrollableWindow2D::clampCanvas() {}
void ScrollableWindow2D::relayoutChildren() {}
