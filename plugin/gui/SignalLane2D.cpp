#include "gui/SignalLane2D.h"

juce::String SignalLane2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

SignalLane2D::SignalLane2D (SignalLane2DDef* d, GUICommons* c, OpenGLMultiImage* i) : GUIElement (d, c, i), def (d) {}
void SignalLane2D::setVisibleGL (bool v) { visible = v; }
void SignalLane2D::update() {}
void SignalLane2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
bool SignalLane2D::conditionsHold() const { return true; }
std::vector<float> SignalLane2D::segmentAlphas() const { return {}; }
float SignalLane2D::period() const { return 1.0f; }
