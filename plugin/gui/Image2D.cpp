#include "gui/Image2D.h"

juce::String Image2DDef::check (const DefinitionLimits& limits) const
{
    return checkDrawn (limits, "an image");
}

Image2D::Image2D (Image2DDef* d, GUICommons* c, OpenGLMultiImage* i)
    : GUIElement (d, c, i), def (d)
{
    // Default limits skip the index ranges, which need the whole definition. A refused record does
    // not end construction: the picture is still added if it has an image and a texture rectangle.
    if (def != nullptr)
        refuse (def->check ({}));

    if (image == nullptr || def == nullptr || def->textureRects.empty())
        return;

    const auto sub = image->addSubMesh (def->textureRects[0], FilmStripMode::None, 1, 1, true, defaultClipWindow());
    image->addState (unitRect(), 0.0f, 0, sub);
    image->setState (0, sub);
    subMeshIndices.push_back (sub);
}

void Image2D::mouseDown (const juce::MouseEvent& event)
{
    unfocusOnLeftPress (event);
}

void Image2D::setVisibleGL (bool v)
{
    visibleGL = v;
    setSubMeshesVisible (v);
}

void Image2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    if (image != nullptr && ! subMeshIndices.empty() && ! globalAreas.empty())
    {
        image->updateState (globalAreas[0], 0.0f, 0, subMeshIndices[0], 0, true);
        image->setState (0, subMeshIndices[0]);
    }

    canvas.setSize (elementBounds.getWidth(), elementBounds.getHeight());
}
