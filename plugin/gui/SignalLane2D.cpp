/*
 * Draws a lane of equal segments, each a sub-mesh whose alpha follows a moving sawtooth. The
 * constructor fixes segmentCount and adds one sub-mesh per segment; boundsChanged places them,
 * while update() sets their visibility, moves pulsePhase and applies the result of segmentAlphas.
 * segmentCount and the number of sub-meshes must stay equal, because boundsChanged indexes one by
 * the other.
 */
#include "gui/SignalLane2D.h"

#include "gui/GUICommons.h"
#include "processor/AudioFXParameter.h"

#include <cmath>

juce::String SignalLane2DDef::check (const DefinitionLimits& limits) const
{
    if (auto fault = checkDrawn (limits, "a signal lane"); fault.isNotEmpty())
        return fault;

    const auto who = describe();

    if (segmentSize < 1)
        return who + "segmentSize is " + juce::String (segmentSize) + "; segments need at least 1 pixel";

    if (! std::isfinite (pulseLength) || ! (pulseLength > 0.0f))
        return who + "pulseLength is " + juce::String (pulseLength) + "; the lit ramp needs a length above 0";

    if (! std::isfinite (pulseGap) || pulseGap < 0.0f)
        return who + "pulseGap is " + juce::String (pulseGap) + "; it must not be negative";

    const auto period = pulseLength + pulseGap;

    // The speed stops at one period so that update() can bring the phase back into range by adding
    // the period once.
    if (! std::isfinite (pulseSpeed) || pulseSpeed < 0.0f || pulseSpeed > period)
        return who + "pulseSpeed is " + juce::String (pulseSpeed) + "; it must lie in 0 to the pulse period "
               + juce::String (period);

    if (conditionParameters.size() != conditionStates.size())
        return who + "conditionParameters and conditionStates need one entry each per condition";

    for (auto p : conditionParameters)
        if (p < 0 || (limits.parameterCount >= 0 && p >= limits.parameterCount))
            return who + "conditionParameters names parameter " + juce::String (p) + ", which does not exist";

    return {};
}

SignalLane2D::SignalLane2D (SignalLane2DDef* d, GUICommons* c, OpenGLMultiImage* i)
    : GUIElement (d, c, i), def (d)
{
    if (def == nullptr)
        return;

    refuse (def->check ({}));

    if (! areas.empty())
    {
        const auto vertical = def->laneDirection == LaneDirection::BottomToTop || def->laneDirection == LaneDirection::TopToBottom;
        laneLength = (float) (vertical ? areas[0].getHeight() : areas[0].getWidth());
    }

    // Whole segments only: a lane 100 long with segments of 8 gets 12, and the last 4 pixels stay
    // empty. The size test avoids a division by zero for a faulty record.
    segmentCount = def->segmentSize >= 1 ? juce::jmax (0, (int) laneLength / def->segmentSize) : 0;

    if (image == nullptr || def->textureRects.empty())
    {
        // No sub-meshes are added on this path, so the count must go to 0 or boundsChanged would
        // index an empty list.
        segmentCount = 0;
        return;
    }

    for (int k = 0; k < segmentCount; ++k)
    {
        const auto sub = image->addSubMesh (def->textureRects[0], FilmStripMode::None, 1, 1, true, defaultClipWindow());
        image->addState (unitRect(), 0.0f, 0, sub);
        image->setState (0, sub);
        subMeshIndices.push_back (sub);
    }
}

float SignalLane2D::period() const
{
    return def != nullptr ? def->pulseLength + def->pulseGap : 0.0f;
}

bool SignalLane2D::conditionsHold() const
{
    if (def == nullptr || commons == nullptr)
        return true;

    const auto count = juce::jmin (def->conditionParameters.size(), def->conditionStates.size());

    // A condition fails when the parameter's on state equals its entry: with true, a value of 0.8
    // hides the lane and 0.3 lets it show. An index that yields no parameter counts as met.
    for (size_t k = 0; k < count; ++k)
        if (auto* p = commons->getParameter (def->conditionParameters[k]))
            if ((p->getValue() > 0.5f) == def->conditionStates[k])
                return false;

    return true;
}

std::vector<float> SignalLane2D::segmentAlphas() const
{
    std::vector<float> alphas ((size_t) segmentCount, 0.0f);
    const auto P = period();

    // A refused record draws its segments dark rather than dividing by nothing.
    if (def == nullptr || ! (P > 0.0f) || ! (def->pulseLength > 0.0f) || ! std::isfinite (P) || def->segmentSize < 1)
        return alphas;

    const auto gap = def->pulseGap, length = def->pulseLength;
    const auto s = (float) def->segmentSize;
    const auto brightness = [gap, length] (float p) { return p < gap ? 0.0f : (p - gap) / length; };

    // x is the phase at a segment's start and e the phase at its end, which becomes the next
    // segment's start. Each alpha blends the light over the segment's length instead of sampling
    // one point.
    auto x = pulsePhase;

    for (auto& segment : alphas)
    {
        const auto a = brightness (x);
        auto e = x + s;

        if (e >= P)
            e -= P;
        if (e >= P) // a segment longer than the period
            e = std::fmod (e, P);

        // If the end lies in the dark part, light comes only from a ramp that finished inside the
        // segment. With gap 4, length 4 and segments of 2, x 6 has a = 0.5 and gives 2 * 0.5 / 2 =
        // 0.5, while x 4 takes the last case with (0 + 0.5) * 0.5 = 0.25.
        if (e < gap)
            segment = a > 0.0f ? (P - x) * a / s : 0.0f;
        else if (e < x)
            segment = a * (P - x) / s + (e / s) * (e - gap) / length;
        else
            segment = (a + (e - gap) / length) * 0.5f;

        x = e;
    }

    return alphas;
}

void SignalLane2D::setVisibleGL (bool v)
{
    visibleGL = v; // the segments follow on the next tick
}

void SignalLane2D::update()
{
    if (def == nullptr || image == nullptr)
        return;

    const auto shown = visibleGL && conditionsHold();

    for (auto sub : subMeshIndices)
        image->setVisible (sub, shown);

    const auto P = period();

    // Runs while the lane is hidden too, so the pattern has moved on by the time it shows again.
    if (pulsing && P > 0.0f && std::isfinite (P))
    {
        // Lowering the phase moves the pulses toward higher segment numbers. With period 8, phase
        // 1 and speed 3, the phase goes to -2 and then to 6.
        pulsePhase -= def->pulseSpeed;

        if (pulsePhase < 0.0f)
            pulsePhase += P;
        if (! (pulsePhase >= 0.0f && pulsePhase < P)) // a speed beyond the period, or NaN
            pulsePhase = std::isfinite (pulsePhase) ? std::fmod (std::fmod (pulsePhase, P) + P, P) : 0.0f;
    }

    const auto alphas = segmentAlphas();

    for (size_t k = 0; k < subMeshIndices.size() && k < alphas.size(); ++k)
        image->setAlpha (subMeshIndices[k], alphas[k] * alphaGL);
}

void SignalLane2D::boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    canvas.setSize (elementBounds.getWidth(), elementBounds.getHeight());

    if (def == nullptr || image == nullptr || globalAreas.empty())
        return;

    const auto& g = globalAreas[0];
    const auto s = (double) def->segmentSize;

    for (int k = 0; k < segmentCount; ++k)
    {
        juce::Rectangle<double> r;

        switch (def->laneDirection)
        {
            // Segment 0 sits at the end the pulses run from: on a lane 100 wide with segments of
            // 10 at scale 1, RightToLeft puts its left edge at 90.
            case LaneDirection::RightToLeft: r = { g.getX() + g.getWidth() - (k + 1) * s * scaleX, g.getY(), s * scaleX, g.getHeight() }; break;
            case LaneDirection::LeftToRight: r = { g.getX() + k * s * scaleX, g.getY(), s * scaleX, g.getHeight() }; break;
            case LaneDirection::BottomToTop: r = { g.getX(), g.getY() + g.getHeight() - (k + 1) * s * scaleY, g.getWidth(), s * scaleY }; break;
            case LaneDirection::TopToBottom: r = { g.getX(), g.getY() + k * s * scaleY, g.getWidth(), s * scaleY }; break;
            default: return; // the segments are not placed
        }

        image->updateState (r, 0.0f, 0, subMeshIndices[(size_t) k], 0, k == segmentCount - 1);
    }

    // Matrices follow the new place (an atlas that rotates or scales centres each quad on it).
    for (auto sub : subMeshIndices)
        image->setState (0, sub);
}
