#include "gui/Levelmeter2D.h"

juce::String Levelmeter2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

Levelmeter2D::Levelmeter2D (Levelmeter2DDef* d, GUICommons* c, OpenGLMultiImage* i) : GUIElement (d, c, i), def (d) {}
void Levelmeter2D::mouseDown (const juce::MouseEvent&) {}
void Levelmeter2D::initGL() {}
void Levelmeter2D::setVisibleGL (bool v) { visible = v; }
void Levelmeter2D::update() {}
void Levelmeter2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
void Levelmeter2D::showBarState (int) {}
void Levelmeter2D::setClipMarkAlpha (float) {}
float Levelmeter2D::getClipMarkAlpha() const { return 0.0f; }
int Levelmeter2D::getBarSubMesh() const { return -1; }
int Levelmeter2D::getClipMarkSubMesh() const { return -1; }
