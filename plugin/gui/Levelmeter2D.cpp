#include "gui/Levelmeter2D.h"

#include "gui/GUICommons.h"

juce::String Levelmeter2DDef::check (const DefinitionLimits& limits) const
{
    if (auto fault = checkDrawn (limits, "a level meter"); fault.isNotEmpty())
        return fault;

    const auto who = describe();

    if (areas.size() < 2 || textureRects.size() < 2)
        return who + "areas and textureRects need two entries each, the bar and the clip mark";

    if (barMode == MeterBarMode::FilmStrip)
    {
        const auto strip = OpenGLTextureAtlas::checkFilmStrip (FilmStripMode::Columns, stateCount, framesPerColumn);

        if (stateCount < 1 || strip.isNotEmpty())
            return who + "stateCount " + juce::String (stateCount) + " and framesPerColumn "
                   + juce::String (framesPerColumn) + " make no film strip" + (strip.isNotEmpty() ? ": " + strip : juce::String());
    }
    else if (stateCount < 2)
    {
        return who + "stateCount is " + juce::String (stateCount) + "; a bar meter needs at least 2 states";
    }

    for (auto m : linkedMeters)
        if (m < 0 || (limits.levelmeterCount >= 0 && m >= limits.levelmeterCount))
            return who + "linkedMeters names meter " + juce::String (m) + ", which the level-meter list does not hold";

    return {};
}

Levelmeter2D::Levelmeter2D (Levelmeter2DDef* d, GUICommons* c, OpenGLMultiImage* i)
    : GUIElement (d, c, i), def (d)
{
    if (def == nullptr)
        return;

    refuse (def->check ({}));
    const bool filmStrip = def->barMode == MeterBarMode::FilmStrip;
    stateCount = juce::jmax (filmStrip ? 1 : 2, def->stateCount);

    if (image == nullptr || def->textureRects.empty())
        return;

    const auto bar = filmStrip ? image->addSubMesh (def->textureRects[0], FilmStripMode::Columns, stateCount,
                                                    def->framesPerColumn, true, defaultClipWindow())
                               : image->addSubMesh (def->textureRects[0], FilmStripMode::None, 1, 1, true, defaultClipWindow());
    subMeshIndices.push_back (bar);

    for (int s = 0; s < stateCount; ++s)
        image->addState (unitRect(), 0.0f, filmStrip ? s : 0, bar);

    // Level 0: the empty bar, until the first level arrives.
    image->setState (stateCount - 1, bar);

    if (def->textureRects.size() < 2)
        return;

    const auto clip = image->addSubMesh (def->textureRects[1], FilmStripMode::None, 1, 1, true, defaultClipWindow());
    subMeshIndices.push_back (clip);
    image->addState (unitRect(), 0.0f, 0, clip);
    image->setState (0, clip);
}

int Levelmeter2D::getBarSubMesh() const
{
    return subMeshIndices.empty() ? -1 : subMeshIndices[0];
}

int Levelmeter2D::getClipMarkSubMesh() const
{
    return subMeshIndices.size() < 2 ? -1 : subMeshIndices[1];
}

void Levelmeter2D::showBarState (int state)
{
    // With 10 states, -3 shows state 0 (full) and 12 shows state 9 (empty).
    if (image != nullptr && getBarSubMesh() >= 0)
        image->setState (juce::jlimit (0, stateCount - 1, state), getBarSubMesh());
}

void Levelmeter2D::setClipMarkAlpha (float a)
{
    if (image != nullptr && getClipMarkSubMesh() >= 0)
        image->setAlpha (getClipMarkSubMesh(), a);
}

float Levelmeter2D::getClipMarkAlpha() const
{
    return image != nullptr && getClipMarkSubMesh() >= 0 ? image->getSubMeshState (getClipMarkSubMesh()).alpha : 0.0f;
}

void Levelmeter2D::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    juce::Component::unfocusAllComponents();
    setClipMarkAlpha (0.0f);

    if (commons == nullptr || def == nullptr)
        return;

    for (auto m : def->linkedMeters)
        if (juce::isPositiveAndBelow (m, commons->elementsOf<Levelmeter2D>().size()))
            commons->elementsOf<Levelmeter2D>()[(size_t) m]->setClipMarkAlpha (0.0f);
}

void Levelmeter2D::initGL()
{
    // The mark starts out hidden, until something raises its alpha.
    setClipMarkAlpha (0.0f);
}

void Levelmeter2D::setVisibleGL (bool v)
{
    visibleGL = v;
    setSubMeshesVisible (v);
}

void Levelmeter2D::update()
{
    // The fall depends on how often this is called: a level of 1.0 is at about 0.49 after 35
    // calls.
    level *= fallBackPerTick;
}

void Levelmeter2D::boundsChanged (double&, double&, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    canvas.setSize (elementBounds.getWidth(), elementBounds.getHeight());

    const auto bar = getBarSubMesh();

    if (image == nullptr || bar < 0 || globalAreas.empty() || def == nullptr)
        return;

    const auto& g = globalAreas[0];
    const auto last = stateCount - 1;

    for (int s = 0; s < stateCount; ++s)
    {
        if (def->barMode == MeterBarMode::FilmStrip)
        {
            image->updateState (g, 0.0f, s, bar, s, s == last);
            continue;
        }

        const auto b = (double) ((float) (last - s) / (float) last);
        juce::Rectangle<double> r;

        switch (def->barDirection)
        {
            case MeterBarDirection::Up: r = { g.getX(), g.getY() + (1.0 - b) * g.getHeight(), g.getWidth(), b * g.getHeight() }; break;
            case MeterBarDirection::Down: r = { g.getX(), g.getY(), g.getWidth(), b * g.getHeight() }; break;
            case MeterBarDirection::Leftward: r = { g.getX() + (1.0 - b) * g.getWidth(), g.getY(), b * g.getWidth(), g.getHeight() }; break;
            case MeterBarDirection::Rightward: r = { g.getX(), g.getY(), b * g.getWidth(), g.getHeight() }; break;
            default: break;
        }

        image->updateState (r, 0.0f, 0, bar, s, s == last);
    }

    image->setState (image->getCurrentState (bar), bar);

    const auto clip = getClipMarkSubMesh();

    if (clip >= 0 && globalAreas.size() >= 2)
    {
        image->updateState (globalAreas[1], 0.0f, 0, clip, 0, true);
        image->setState (0, clip);
    }
}
