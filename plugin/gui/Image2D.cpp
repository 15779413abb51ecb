#include "gui/Image2D.h"

juce::String Image2DDef::check (const DefinitionLimits& limits) const
{
    const auto common = CommonDef::check (limits.elementCount, limits.imagePairCount);

    if (common.isNotEmpty())
        return common;

    if (imageIndex < 0)
        return describe() + "imageIndex is " + juce::String (imageIndex) + "; an image needs an atlas pair";

    return {};
}

Image2D::Image2D (Image2DDef* d, GUICommons* c, OpenGLMultiImage* i)
    : GUIElement (d, c, i), def (d)
{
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
    visible = v;

    if (image != nullptr)
        for (auto s : subMeshIndices)
            image->setVisible (s, v);
}

void Image2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    if (image != nullptr && ! subMeshIndices.empty() && ! globalAreas.empty())
    {
        image->updateState (globalAreas[0], 0.0f, 0, subMeshIndices[0], 0, true);
        image->setState (0, subMeshIndices[0]);
    }

    canvas.setSize (bounds.getWidth(), bounds.getHeight());
}
