/*
 * Checks the product's GUI definition as data, without opening an editor. The table tests walk the
 * records for ids, kinds, views, parameter bindings, meter links, image pairs and control bounds,
 * while the atlas tests follow sub-images down to the pixels their frames sample. They share the
 * one definition held by the support code and only read it, so they can run in any order. Several
 * tests rest on fixed id ranges and counts, so adding, removing or reordering an element means
 * updating those tables together.
 */
#include "GUIDefTestSupport.h"

#include "resources/ArtworkLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using guidef::definition;

namespace
{
enum class Kind
{
    image,
    button,
    slider,
    textfield,
    label,
    levelmeter,
    signalLane,
    filmStrip
};

// Collects the kind of each id over the eight vectors listed here. emplace() refuses an id that is
// already present, so a duplicate is reported and the first kind stays in the map.
std::map<int, Kind> kindsById (const GUI_DEFCommons& def)
{
    std::map<int, Kind> kinds;
    auto note = [&] (const auto& defs, Kind kind) {
        for (const auto& d : defs)
            EXPECT_TRUE (kinds.emplace (d.id, kind).second) << "id " << d.id << " given twice";
    };
    note (def.definitionsOf<Image2D>(), Kind::image);
    note (def.definitionsOf<Button2D>(), Kind::button);
    note (def.definitionsOf<Slider2D>(), Kind::slider);
    note (def.definitionsOf<Textfield2D>(), Kind::textfield);
    note (def.definitionsOf<Label2D>(), Kind::label);
    note (def.definitionsOf<Levelmeter2D>(), Kind::levelmeter);
    note (def.definitionsOf<SignalLane2D>(), Kind::signalLane);
    note (def.definitionsOf<FilmStripImage2D>(), Kind::filmStrip);
    return kinds;
}

// The ids each kind takes, in the order of definition.
struct IdRange
{
    int first, last;
    Kind kind;
};

TEST (GUIDefinitionTable, HasDenseIdsInTheOrderAndSplitOfTheKinds)
{
    // The table of kinds by id below fixes how many of each kind there are; no scrollable
    // window or module is among them.
    const auto& def = definition();
    EXPECT_EQ (def.elementCount, 112);
    EXPECT_TRUE (def.definitionsOf<ScrollableWindow2D>().empty());
    EXPECT_TRUE (def.definitionsOf<Module2D>().empty());

    const auto kinds = kindsById (def);
    // Together these three checks prove the ids dense: 112 distinct integers with 0 as the lowest
    // and 111 as the highest leave no gap.
    ASSERT_EQ (kinds.size(), 112u);
    EXPECT_EQ (kinds.begin()->first, 0);
    EXPECT_EQ (kinds.rbegin()->first, 111);

    std::map<int, Kind> expected;
    // These ranges cover 68 ids; the 44 from 33 to 76 follow a repeating pattern and are filled in
    // by the loop further down, which makes 112.
    const IdRange ranges[] = { { 0, 9, Kind::image },       { 10, 22, Kind::button },      { 23, 23, Kind::label },
                               { 24, 31, Kind::button },    { 32, 32, Kind::textfield },   { 77, 80, Kind::levelmeter },
                               { 81, 91, Kind::signalLane }, { 92, 93, Kind::image },      { 94, 109, Kind::filmStrip },
                               { 110, 111, Kind::button } };
    for (const auto& r : ranges)
        for (int id = r.first; id <= r.last; ++id)
            expected[id] = r.kind;
    // Sliders, each followed by its unit field (not for pan) and its value field.
    for (int id = 33; id <= 76;)
    {
        expected[id++] = Kind::slider;
        expected[id++] = Kind::textfield;
        // Pan is the slider at 42 with its one field at 43, so id stands at 44 here and the next
        // round starts with a slider. In the other rounds id is 35, 38, 41, 46 and so on at this
        // point, never 44.
        if (id != 44)
            expected[id++] = Kind::textfield;
    }
    ASSERT_EQ (expected.size(), kinds.size());
    // The size check above stops the test first if the two maps differ in length; at() would throw
    // on an id missing from the definition.
    for (const auto& [id, kind] : expected)
        EXPECT_EQ ((int) kinds.at (id), (int) kind) << "id " << id;

    // Within each kind's vector the records come in id order.
    auto ascending = [] (const auto& defs) {
        // Equal neighbours fail as well, so the order is strict; a vector with no or one record
        // passes.
        for (size_t i = 1; i < defs.size(); ++i)
            if (defs[i - 1].id >= defs[i].id)
                return false;
        return true;
    };
    EXPECT_TRUE (ascending (def.definitionsOf<Image2D>()) && ascending (def.definitionsOf<Button2D>()) && ascending (def.definitionsOf<Slider2D>())
                 && ascending (def.definitionsOf<Textfield2D>()) && ascending (def.definitionsOf<FilmStripImage2D>()) && ascending (def.definitionsOf<SignalLane2D>()));
}

TEST (GUIDefinitionTable, IsAcceptedWholeByTheRuntimesCheck)
{
    // The faults come back as a list of strings, and joining them puts the whole list into one
    // failure message.
    const auto faults = definition().check (24);
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
}

TEST (GUIDefinitionTable, EveryRecordIsARootWithFixedLayoutAndOneView)
{
    // Ids of the elements that belong to the options menu; the other records are expected in the
    // main view. An element added to the menu has to be entered here too.
    const std::set<int> overlay { 9, 29, 30, 31, 32 };
    // The ASSERT inside this lambda returns from the lambda alone, so a record without exactly one
    // view skips its remaining checks, including the read of views[0], and the walk goes on with
    // the next record.
    definition().forEachRecord ([&] (const CommonDef& d) {
        EXPECT_EQ (d.parentId, -1) << d.name;
        EXPECT_FALSE (d.clipsChildren) << d.name;
        EXPECT_TRUE (d.xPositionMode == PositionMode::Fixed && d.yPositionMode == PositionMode::Fixed) << d.name;
        EXPECT_TRUE (d.widthMode == SizeMode::Fixed && d.heightMode == SizeMode::Fixed) << d.name;
        ASSERT_EQ (d.views.size(), 1u) << d.name;
        EXPECT_EQ (d.views[0], overlay.count (d.id) ? Views::OptionsMenu : Views::Main) << d.name;
        const auto subImages = d.id >= 77 && d.id <= 80 ? 2u : 1u; // the level meters: bar and clip mark
        EXPECT_EQ (d.areas.size(), subImages) << d.name;
        EXPECT_EQ (d.textureRects.size(), subImages) << d.name;
        EXPECT_EQ (d.filmStripModes.size(), 1u) << d.name;
    });
}

TEST (GUIDefinitionTable, BindsEveryParameterToExactlyOneControl)
{
    const auto& def = definition();
    std::map<int, std::vector<juce::String>> controls;
    // Buttons may go without a parameter and are then left out. Sliders are not filtered, so one
    // with a negative index adds a key of its own and upsets the count below.
    for (const auto& b : def.definitionsOf<Button2D>())
        if (b.audioParameterIndex >= 0)
            controls[b.audioParameterIndex].push_back (b.name);
    for (const auto& s : def.definitionsOf<Slider2D>())
        controls[s.audioParameterIndex].push_back (s.name);

    // Reading controls[p] creates an empty entry for a parameter without a control, which then
    // fails with size 0.
    for (int p = 0; p < 24; ++p)
        EXPECT_EQ (controls[p].size(), 1u) << "parameter " << p;
    // After the loop the keys 0 to 23 exist in any case, so a larger count means that a control
    // names a parameter outside that range: one bound to 24 would make it 25.
    EXPECT_EQ (controls.size(), 24u);

    // Every value and unit field shows the parameter of the slider defined just before it.
    int sliderParameter = -1;
    std::map<int, int> parameterOfId;
    for (const auto& s : def.definitionsOf<Slider2D>())
        parameterOfId[s.id] = s.audioParameterIndex;
    for (const auto& t : def.definitionsOf<Textfield2D>())
        parameterOfId[t.id] = t.audioParameterIndex;
    // Walks the ids upwards and remembers the parameter of the last slider met. Slider 33 sets it,
    // fields 34 and 35 must match it, and slider 36 replaces it. This needs 33 to be a slider, or
    // the first field is compared with -1.
    for (int id = 33; id <= 76; ++id)
    {
        const auto isSlider = std::any_of (def.definitionsOf<Slider2D>().begin(), def.definitionsOf<Slider2D>().end(), [id] (auto& s) { return s.id == id; });
        if (isSlider)
            sliderParameter = parameterOfId[id];
        else
            EXPECT_EQ (parameterOfId[id], sliderParameter) << "field " << id;
    }
}

TEST (GUIDefinitionTable, LinkedMetersAreSymmetricPairsWithinTheList)
{
    const auto& meters = definition().definitionsOf<Levelmeter2D>();
    for (size_t i = 0; i < meters.size(); ++i)
    {
        // The links are positions in this vector, so a meter's channel has to equal its place in
        // it.
        EXPECT_EQ (meters[i].meterChannel, (int) i);
        for (auto other : meters[i].linkedMeters)
        {
            // The range has to be established before the link is used as an index a few lines
            // down.
            ASSERT_TRUE (juce::isPositiveAndBelow (other, (int) meters.size())) << meters[i].name;
            EXPECT_NE (other, (int) i);
            const auto& back = meters[(size_t) other].linkedMeters;
            EXPECT_NE (std::find (back.begin(), back.end(), (int) i), back.end()) << meters[i].name;
        }
    }
    // Input meters link to each other, output meters likewise.
    EXPECT_EQ (meters[0].linkedMeters, std::vector<int32_t> { 1 });
    EXPECT_EQ (meters[2].linkedMeters, std::vector<int32_t> { 3 });
}

TEST (GUIDefinitionTable, NamesExistingPairsAndUsesEveryPair)
{
    const auto& def = definition();
    // Two records, high and low resolution, for each of 25 pairs.
    ASSERT_EQ (def.atlasDefs.size(), 50u);
    std::set<int> used;
    def.forEachRecord ([&] (const CommonDef& d) {
        if (d.id == 23) // the preset label draws no image
        {
            EXPECT_EQ (d.imageIndex, -1);
        }
        else
        {
            EXPECT_TRUE (juce::isPositiveAndBelow (d.imageIndex, 25)) << d.name;
            used.insert (d.imageIndex);
        }
    });
    // Highlight indices go in unfiltered, so even a control without a highlight has to name a pair
    // from 0 to 24; a -1 would become the lowest entry and make the set too large.
    for (const auto& b : def.definitionsOf<Button2D>())
        used.insert (b.highlightImageIndex);
    for (const auto& s : def.definitionsOf<Slider2D>())
        used.insert (s.highlightImageIndex);
    // A set of 25 distinct integers running from 0 to 24 leaves no pair unused.
    EXPECT_EQ (used.size(), 25u);
    EXPECT_EQ (*used.begin(), 0);
    EXPECT_EQ (*used.rbegin(), 24);
}

// One row of the expected table, valid for both records of the pair. The flags t, s, v and o are
// compared with useTranslation, useScale, useVisibility and useOverlayColour.
struct PairCase
{
    int pair;
    bool premultiplied;
    bool t, s, v, o;
};

TEST (GUIDefinitionAtlases, CarryTheBlendFactorsAndSwitchesOfTheirPair)
{
    const PairCase cases[] = {
        { 0, false, 0, 0, 0, 0 },  { 1, true, 0, 0, 0, 1 },   { 2, true, 0, 0, 0, 1 },   { 3, false, 1, 0, 0, 1 },
        { 4, false, 0, 0, 0, 1 },  { 5, false, 0, 0, 0, 1 },  { 6, false, 0, 0, 0, 1 },  { 7, false, 0, 0, 0, 1 },
        { 8, false, 0, 0, 1, 0 },  { 9, false, 0, 0, 1, 0 },  { 10, false, 1, 1, 1, 0 }, { 11, false, 0, 0, 0, 0 },
        { 12, false, 0, 0, 0, 0 }, { 13, false, 0, 0, 0, 1 }, { 14, false, 0, 0, 1, 0 }, { 15, false, 0, 0, 1, 0 },
        { 16, true, 1, 0, 1, 0 },  { 17, true, 1, 0, 1, 0 },  { 18, true, 1, 0, 1, 0 },  { 19, true, 1, 0, 1, 0 },
        { 20, true, 0, 0, 0, 0 },  { 21, true, 1, 0, 0, 1 },  { 22, false, 0, 0, 1, 0 }, { 23, true, 0, 0, 1, 0 },
        { 24, true, 0, 0, 1, 0 },
    };
    const auto& atlases = definition().atlasDefs;
    for (const auto& c : cases)
        for (int r = 0; r < 2; ++r)
        {
            const auto& a = atlases[(size_t) (2 * c.pair + r)];
            SCOPED_TRACE ("pair " + std::to_string (c.pair) + (r == 0 ? " high" : " low"));
            // Premultiplied colours already carry their alpha, so their source factor is 1 and
            // blending does not apply it a second time. The destination factor is the same for
            // both sorts.
            EXPECT_EQ (a.blendSrc, c.premultiplied ? 1 : 0x0302);
            EXPECT_EQ (a.blendDst, 0x0303);
            EXPECT_EQ (a.useTranslation, c.t);
            EXPECT_FALSE (a.useRotation);
            EXPECT_EQ (a.useScale, c.s);
            EXPECT_EQ (a.useVisibility, c.v);
            EXPECT_FALSE (a.useWindow);
            EXPECT_EQ (a.useOverlayColour, c.o);
            EXPECT_NE (a.imageData, nullptr);
            EXPECT_GT (a.dataSize, 8);
        }

    // Shared images: the three font pairs, and one image for both resolutions of the speakers
    // and the brand bar; every other record names an image of its own.
    std::map<const void*, std::set<int>> users;
    for (size_t r = 0; r < atlases.size(); ++r)
        users[atlases[r].imageData].insert ((int) r);
    // Of the 50 records, six share two font images, which saves four, and five pairs use one image
    // for both their records, which saves five: 50 - 4 - 5 = 41.
    EXPECT_EQ (users.size(), 41u);
    // Indices 2, 4 and 46 are the high-resolution records of pairs 1, 2 and 23; the next line has
    // their low-resolution neighbours.
    EXPECT_EQ (users[atlases[2].imageData], (std::set<int> { 2, 4, 46 }));
    EXPECT_EQ (users[atlases[3].imageData], (std::set<int> { 3, 5, 47 }));
    for (int pair : { 16, 17, 18, 19, 24 })
        EXPECT_EQ (users[atlases[(size_t) (2 * pair)].imageData].size(), 2u) << pair;
}

TEST (GUIDefinitionAtlases, SampleEveryFrameInsideItsImage)
{
    const auto& def = definition();
    int checked = 0;
    for (const auto& sub : guidef::drawnSubImages (def))
        for (auto highRes : { true, false })
        {
            const auto& image = guidef::image (sub.pair, highRes);
            ASSERT_TRUE (image.isValid()) << sub.owner;
            // The small margin absorbs float rounding from the way through atlas coordinates, so a
            // frame that ends exactly on the image's edge still passes.
            const auto bounds = image.getBounds().toFloat().expanded (0.01f);
            for (int f = 0; f < sub.frames; ++f)
            {
                const auto r = guidef::sampledFrames (sub, highRes)[(size_t) (f)];
                ASSERT_TRUE (bounds.contains (r)) << sub.owner << " frame " << f << (highRes ? " high" : " low") << " samples "
                                                  << r.toString() << " of " << image.getWidth() << " x " << image.getHeight();
                ++checked;
            }
        }
    // Without this the test would pass on an empty list of sub-images, having looked at nothing.
    EXPECT_GT (checked, 0);
}

// Where a strip's frames must be sampled: the frame grid the artwork is drawn on.
struct StripCase
{
    int elementId;
    ArtworkLayout::Strip strip;
};

TEST (GUIDefinitionAtlases, ReadEachStripFrameFromItsOwnCellOfTheArtwork)
{
    namespace AL = ArtworkLayout;
    const StripCase cases[] = { { 36, AL::tiltKnob }, { 39, AL::smallKnob }, { 42, AL::panKnob }, { 44, AL::largeKnob },
                                { 94, AL::largeSpeaker }, { 99, AL::largeSpeaker }, { 100, AL::smallSpeaker },
                                { 101, AL::smallSpeaker }, { 25, AL::presetArrow }, { 10, AL::button }, { 22, AL::button } };
    const auto subs = guidef::drawnSubImages (definition());
    for (const auto& c : cases)
    {
        const auto* record = definition().findRecord (c.elementId);
        ASSERT_NE (record, nullptr);
        // Sub-images are matched by element name. Highlight overlays carry a suffix on theirs, so
        // the search finds the element's own strip and not its overlay.
        const auto sub = std::find_if (subs.begin(), subs.end(), [&] (auto& s) { return s.owner == record->name; });
        ASSERT_NE (sub, subs.end());
        const auto columnX = sub->mode == FilmStripMode::None ? 0.0f : sub->rect.getX() * 2.0f;
        std::set<std::pair<int, int>> cells;
        for (int f = 0; f < sub->frames; ++f)
        {
            const auto r = guidef::sampledFrames (*sub, true)[(size_t) (f)];
            SCOPED_TRACE (record->name.toStdString() + " frame " + std::to_string (f));
            EXPECT_NEAR (r.getWidth(), (float) c.strip.frameW, 0.01f);
            EXPECT_NEAR (r.getHeight(), (float) c.strip.frameH, 0.01f);
            const auto column = (r.getX() - columnX) / (float) c.strip.frameW, row = r.getY() / (float) c.strip.frameH;
            // A frame must start on a whole cell: with cells 100 pixels high, y 300 is row 3,
            // while y 350 gives 3.5 and fails.
            EXPECT_NEAR (column, std::round (column), 0.001f);
            EXPECT_NEAR (row, std::round (row), 0.001f);
            cells.insert ({ (int) std::round (column), (int) std::round (row) });
        }
        // Equal cells collapse in the set, so a smaller count than frames shows that two frames
        // read the same picture.
        EXPECT_EQ ((int) cells.size(), sub->frames) << record->name;
    }
}

TEST (GUIDefinitionAtlases, ReadTheBrandBarFramesAtTheImagesOwnPixels)
{
    // One image serves both resolutions, and the buttons halve their rectangles for the low
    // one: both must land on the same frames of the picture.
    namespace AL = ArtworkLayout;
    const auto subs = guidef::drawnSubImages (definition());
    const std::pair<const char*, AL::Rect> cases[] = { { "QD", AL::brandLogoFrames }, { "QD_Help", AL::brandHelpFrames } };
    for (const auto& [name, frames] : cases)
    {
        // The name is turned into a juce::String once, in the capture, to compare with the owner
        // of each entry.
        const auto sub = std::find_if (subs.begin(), subs.end(), [n = juce::String (name)] (auto& s) { return s.owner == n; });
        ASSERT_NE (sub, subs.end());
        for (auto highRes : { true, false })
            for (int f = 0; f < 2; ++f)
            {
                // Buttons are listed with two or four frames, so reading frames 0 and 1 stays
                // within the result.
                const auto r = guidef::sampledFrames (*sub, highRes)[(size_t) f];
                // The two frames are stacked and split the height evenly: in an area 80 high,
                // frame 1 starts 40 below frame 0. The same rectangle is expected at both
                // resolutions.
                const juce::Rectangle<float> expected ((float) frames.x, (float) (frames.y + f * frames.h / 2), (float) frames.w,
                                                       (float) frames.h / 2.0f);
                EXPECT_LT (r.getPosition().getDistanceFrom (expected.getPosition()), 0.01f) << name << " frame " << f;
                EXPECT_NEAR (r.getWidth(), expected.getWidth(), 0.01f) << name;
                EXPECT_NEAR (r.getHeight(), expected.getHeight(), 0.01f) << name;
            }
    }
}

TEST (GUIDefinitionTable, ControlsLieOnTheEditorAndAClickFindsOneOfThem)
{
    // The controls of a view (buttons, sliders, editable fields) lie on the editor and apart, so
    // a click reaches one of them. The overlay's closer covers its whole canvas and lies beneath
    // its links.
    const auto& def = definition();
    const juce::Rectangle<double> editor (0, 0, 970, 574);
    // Buttons, sliders and text fields have different record types, so the parts needed for the
    // comparison are copied into one common form.
    struct Control
    {
        juce::String name;
        juce::Rectangle<double> bounds;
        Views view;
    };
    std::vector<Control> controls;
    // The overlay's closer is recognised by its exact bounds alone. If its size changes, it joins
    // the list and is reported as overlapping the links above it.
    for (const auto& b : def.definitionsOf<Button2D>())
        if (b.bounds != juce::Rectangle<double> (0, 0, 970, 550))
            controls.push_back ({ b.name, b.bounds, b.views[0] });
    for (const auto& s : def.definitionsOf<Slider2D>())
        controls.push_back ({ s.name, s.bounds, s.views[0] });
    // Text fields that cannot be edited are left out, so they may lie over other controls.
    for (const auto& t : def.definitionsOf<Textfield2D>())
        if (t.editable)
            controls.push_back ({ t.name, t.bounds, t.views[0] });
    ASSERT_FALSE (controls.empty());

    for (size_t i = 0; i < controls.size(); ++i)
    {
        EXPECT_TRUE (editor.contains (controls[i].bounds)) << controls[i].name << " " << controls[i].bounds.toString();
        // Starting at i + 1 compares each pair once and never a control with itself.
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            const auto& a = controls[i];
            const auto& b = controls[j];
            // Controls of different views may overlap. Within a view, touching edges are allowed,
            // since intersects() needs a shared area: spans 0 to 40 and 40 to 80 pass.
            EXPECT_TRUE (a.view != b.view || ! a.bounds.intersects (b.bounds)) << a.name << " and " << b.name;
        }
    }
}
} // namespace
