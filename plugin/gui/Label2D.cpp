#include "gui/Label2D.h"

#include "gui/FontFallback.h"
#include "gui/GUICommons.h"

juce::String Label2DDef::check (const DefinitionLimits& limits) const
{
    // A label draws through JUCE: whatever image it names is not used.
    return CommonDef::check (limits.elementCount, limits.imagePairCount);
}

Label2D::Label2D (Label2DDef* d, GUICommons* c)
    : GUIElement (d, c, nullptr), def (d)
{
    if (def == nullptr)
        return;

    // Only records the fault; the label is set up regardless.
    refuse (def->check ({}));

    label.setFont (FontFallback::withInstalledFace (def->font));
    const juce::Justification j (def->justification);
    if (label.getJustificationType() != j)
        label.setJustificationType (j);

    label.setName (def->name + "_label");
    label.setVisible (true);

    // The label stays a member of this element: the GUI component doesn't own it, and JUCE takes
    // it out of its parent when it is destroyed.
    if (commons != nullptr)
        commons->addAndMakeVisible (label);

    label.setColour (juce::Label::textColourId, def->textColour);
}

Label2D::~Label2D() = default;

void Label2D::mouseDown (const juce::MouseEvent& event)
{
    unfocusOnLeftPress (event);
}

void Label2D::setVisibleGL (bool v)
{
    visibleGL = v;
    label.setVisible (v);
}

void Label2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const&)
{
    label.setBounds ((int) elementBounds.getX(), (int) elementBounds.getY(), (int) elementBounds.getWidth(), (int) elementBounds.getHeight());
    canvas.setSize (elementBounds.getWidth(), elementBounds.getHeight());
}
