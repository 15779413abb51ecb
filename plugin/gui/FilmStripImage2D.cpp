#include "gui/FilmStripImage2D.h"

juce::String FilmStripImage2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

FilmStripImage2D::FilmStripImage2D (FilmStripImage2DDef* d, GUICommons* c, OpenGLMultiImage* i) : GUIElement (d, c, i), def (d) {}
void FilmStripImage2D::mouseDown (const juce::MouseEvent& e) { unfocusOnLeftPress (e); }
void FilmStripImage2D::setVisibleGL (bool v) { visible = v; }
void FilmStripImage2D::update() {}
void FilmStripImage2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
int FilmStripImage2D::stateForPosition (float) const { return 0; }
