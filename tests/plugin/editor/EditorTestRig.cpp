/*
 * Finds points where the editor's background stays visible and compares a captured frame with the
 * background image there. What covers the background is worked out from the definition alone:
 * record bounds plus sampled speaker placements. A grid over the canvas keeps the points outside
 * those areas, and up to twelve of them become anchors. The frame's scale picks the image
 * resolution, and isFreeBackground applies the same areas to a single point.
 */
#include "EditorTestRig.h"

#include <set>

namespace editortest
{
namespace
{
// The part of its path a speaker can reach (list position 0 to 15).
juce::Range<float> reach (size_t speaker)
{
    if (speaker < 2)
        return { 0.0f, 1.0f };
    if (speaker < 4)
        return { 0.26f, 0.74f };
    // From speaker 4 on, the ranges go by pairs and repeat every six: speakers 6 and 7 get 0.3 to
    // 0.4, and speaker 10 starts again at 0 to 0.24.
    switch ((speaker - 4) % 6)
    {
        case 0: case 1: return { 0.0f, 0.24f };
        case 2: case 3: return { 0.3f, 0.4f };
        default:        return { 0.4f, 0.45f };
    }
}

// Everything the main view may draw over the background: every element of the view but the
// background itself, and for the speakers every place they can reach on their paths.
juce::RectangleList<int> coveredAreas (const GUI_DEFCommons& def)
{
    std::set<int> strips;
    for (const auto& strip : def.definitionsOf<FilmStripImage2D>())
        strips.insert (strip.id);
    juce::RectangleList<int> covered;
    def.forEachRecord ([&] (const CommonDef& r)
    {
        const bool main = std::find (r.views.begin(), r.views.end(), Views::Main) != r.views.end();
        // Strips are left out here because their bounds alone do not tell where their states land;
        // the loop below adds those places.
        if (main && r.id != def.definitionsOf<Image2D>().front().id && strips.count (r.id) == 0)
            covered.add (r.bounds.getSmallestIntegerContainer().expanded (4));
    });
    for (size_t k = 0; k < def.definitionsOf<FilmStripImage2D>().size(); ++k)
    {
        const auto& strip = def.definitionsOf<FilmStripImage2D>()[k];
        if (! strip.statePlacement)
            continue;
        const int n = std::max (2, strip.stateCount);
        const auto range = reach (k);
        const int first = (int) (range.getStart() * (float) (n - 1)), last = (int) (range.getEnd() * (float) (n - 1));
        // Long ranges are sampled: with n = 1001, speaker 0 spans 0 to 1000 in steps of 15, while
        // a span under 128 visits every state.
        for (int i = first; i <= last; i += std::max (1, (last - first) / 64))
            for (const auto& area : strip.areas)
            {
                auto rect = area.toDouble() + strip.bounds.getPosition();
                float alpha = 1.0f;
                // The resulting alpha is ignored, so a faint state covers as much as an opaque
                // one.
                strip.statePlacement (i, rect, alpha, n);
                covered.add (rect.getSmallestIntegerContainer().expanded (4));
            }
    }
    return covered;
}

juce::Image backgroundImage (const GUI_DEFCommons& def, bool highResolution)
{
    const int pair = def.definitionsOf<Image2D>().front().imageIndex;
    // Atlases lie in pairs, high resolution first: image index 3 uses entry 6, or 7 for low
    // resolution.
    const auto& atlas = def.atlasDefs[(size_t) (2 * pair + (highResolution ? 0 : 1))];
    return juce::ImageFileFormat::loadFrom (atlas.imageData, (size_t) atlas.dataSize);
}
} // namespace

std::vector<juce::Point<int>> backgroundAnchors (const GUI_DEFCommons& def)
{
    const auto covered = coveredAreas (def);
    const auto canvas = def.definitionsOf<Image2D>().front().bounds.toNearestInt();
    std::vector<juce::Point<int>> free;
    for (int y = canvas.getY() + 6; y < canvas.getBottom() - 6; y += 17)
        for (int x = canvas.getX() + 6; x < canvas.getRight() - 6; x += 23)
            if (! covered.containsPoint ({ x, y }))
                free.push_back ({ x, y });

    // A dozen, spread over the whole list.
    std::vector<juce::Point<int>> anchors;
    const size_t wanted = 12;
    // The indices run from the first free point to the last: 100 points give 0, 9, 18 and so on to
    // 99. The empty check keeps size() - 1 from wrapping around.
    for (size_t i = 0; i < wanted && ! free.empty(); ++i)
        anchors.push_back (free[i * (free.size() - 1) / (wanted - 1)]);
    return anchors;
}

::testing::AssertionResult showsBackground (const EditorFrame& frame, const GUI_DEFCommons& def)
{
    const bool high = OpenGLManager::usesHighResolution (frame.scale);
    const auto image = backgroundImage (def, high);
    const auto anchors = backgroundAnchors (def);
    if (anchors.size() < 6)
        return ::testing::AssertionFailure() << "only " << anchors.size() << " free background points";

    return showsImageAt (frame, image, high ? 2 : 1, anchors);
}

bool isFreeBackground (const GUI_DEFCommons& def, juce::Point<int> point)
{
    return def.definitionsOf<Image2D>().front().bounds.contains (point.toDouble()) && ! coveredAreas (def).containsPoint (point);
}
} // namespace editortest
