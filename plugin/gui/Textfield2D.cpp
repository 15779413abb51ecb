#include "gui/Textfield2D.h"

juce::String Textfield2DDef::check (const DefinitionLimits& limits) const
{
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

int Textfield2D::blinker = 0;
Textfield2D::Textfield2D (Textfield2DDef* d, GUICommons* c, OpenGLMultiImage* i) : GUIElement (d, c, i), def (d) {}
Textfield2D::~Textfield2D() = default;
void Textfield2D::setText (juce::String const&) {}
bool Textfield2D::isTextValid (juce::String const&, juce::String*) const { return false; }
void Textfield2D::setValue (float, bool, bool) {}
void Textfield2D::initGL() {}
void Textfield2D::setVisibleGL (bool v) { visible = v; }
void Textfield2D::setAlpha (float a) { alpha = a; }
void Textfield2D::update() {}
int Textfield2D::getAudioParameterIndex() const { return def != nullptr ? def->audioParameterIndex : -1; }
void Textfield2D::setHighlightColour (juce::Colour) {}
void Textfield2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&) {}
void Textfield2D::mouseDown (const juce::MouseEvent&) {}
void Textfield2D::mouseUp (const juce::MouseEvent&) {}
void Textfield2D::textEditorTextChanged (juce::TextEditor&) {}
void Textfield2D::textEditorReturnKeyPressed (juce::TextEditor&) {}
void Textfield2D::textEditorEscapeKeyPressed (juce::TextEditor&) {}
void Textfield2D::textEditorFocusLost (juce::TextEditor&) {}
juce::String Textfield2D::getCellText (bool) const { return {}; }
bool Textfield2D::isEditing() const { return false; }
void Textfield2D::blankCells() {}
void Textfield2D::updateCursor() {}
void Textfield2D::openEntry() {}
void Textfield2D::closeEntry() {}
juce::String Textfield2D::valueText (float) const { return {}; }
