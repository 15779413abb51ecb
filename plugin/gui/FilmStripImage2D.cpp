/*
 * Draws a film strip as one sub-mesh whose states are each placed at layout, and picks one state
 * per tick from position. The constructor adds the states with a provisional rectangle,
 * boundsChanged() gives them their real places and alphas, and update() selects one and applies
 * its alpha. stateAlphas links the two: it starts at zero, so update() sets a zero alpha until the
 * first layout has filled it.
 */
#include "gui/FilmStripImage2D.h"

#include <cmath>

juce::String FilmStripImage2DDef::check (const DefinitionLimits& limits) const
{
    if (auto fault = checkDrawn (limits, "a film strip"); fault.isNotEmpty())
        return fault;

    const auto who = describe();

    if (stateCount < 1)
        return who + "stateCount is " + juce::String (stateCount) + "; it needs at least 1";

    if (frameCount < 1)
        return who + "frameCount is " + juce::String (frameCount) + "; a film strip needs at least 1 frame";

    if (auto fault = checkFirstFilmStrip (frameCount, framesPerColumn); fault.isNotEmpty())
        return fault;

    if (statePlacement == nullptr)
        return who + "statePlacement is missing; every state needs its place";

    return {};
}

FilmStripImage2D::FilmStripImage2D (FilmStripImage2DDef* d, GUICommons* c, OpenGLMultiImage* i)
    : GUIElement (d, c, i), def (d)
{
    if (def == nullptr)
        return;

    refuse (def->check ({}));
    // At least one state even for a refused record, so that stateAlphas has an entry and
    // stateCount - 1 is a valid upper limit.
    stateCount = juce::jmax (1, def->stateCount);
    stateAlphas.assign ((size_t) stateCount, 0.0f);

    if (image == nullptr || def->textureRects.empty())
        return;

    const auto sub = image->addSubMesh (def->textureRects[0], filmStripModeOf (0), def->frameCount,
                                        def->framesPerColumn, def->halveForLowRes, defaultClipWindow());
    subMeshIndices.push_back (sub);

    for (int s = 0; s < stateCount; ++s)
        image->addState (unitRect(), 0.0f, frameOfState (s, stateCount, def->frameCount), sub);

    image->setState (0, sub);
}

void FilmStripImage2D::mouseDown (const juce::MouseEvent& event)
{
    unfocusOnLeftPress (event);
}

void FilmStripImage2D::setVisibleGL (bool v)
{
    visibleGL = v;
    setSubMeshesVisible (v);
}

int FilmStripImage2D::stateForPosition (float p) const
{
    if (! (p > 0.0f)) // NaN too
        return 0;

    // The product is truncated, so the last state appears only at the very end: with 5 states,
    // 0.74 gives 2.96 and state 2, 0.75 gives state 3, and only 1 gives state 4. Capping p before
    // the cast keeps huge values within int range.
    return juce::jlimit (0, stateCount - 1, (int) ((float) (stateCount - 1) * juce::jmin (p, 1.0f)));
}

void FilmStripImage2D::update()
{
    if (image == nullptr || subMeshIndices.empty())
        return;

    const auto state = stateForPosition (position);
    image->setState (state, subMeshIndices[0]);
    image->setAlpha (subMeshIndices[0], stateAlphas[(size_t) state] * alphaGL);
}

void FilmStripImage2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    canvas.setSize (elementBounds.getWidth(), elementBounds.getHeight());

    if (image == nullptr || subMeshIndices.empty() || globalAreas.empty() || def == nullptr)
        return;

    const auto sub = subMeshIndices[0];

    for (int s = 0; s < stateCount; ++s)
    {
        // Each state starts from a fresh copy of the area, so one placement's move does not carry
        // over to the next. The alpha is a reference into stateAlphas and still holds the previous
        // layout's value when the placement is called.
        auto rect = globalAreas[0];
        auto& a = stateAlphas[(size_t) s];

        // A refused record without a placement shows every state at the area itself.
        if (def->statePlacement != nullptr)
            def->statePlacement (s, rect, a, stateCount);
        else
            a = 1.0f;

        image->updateState (rect, 0.0f, frameOfState (s, stateCount, def->frameCount), sub, s, s == stateCount - 1);
    }

    image->setState (image->getCurrentState (sub), sub);
}
