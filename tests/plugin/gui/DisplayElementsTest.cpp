// The elements that show rather than control: images, film strips, labels, level meters,
// signal lanes, and the two containers, scrollable window and module.
#include "GuiRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace guitest;

namespace
{
using Rect = juce::Rectangle<double>;

// A stored state rectangle back in component pixels (y down).
Rect placed (const DisplayState& s)
{
    return { s.rect.getX(), guiHeight - s.rect.getY(), s.rect.getWidth(), -s.rect.getHeight() };
}

struct Displays : ::testing::Test
{
    Runtime rt;
    OpenGLMultiImage& art() { return *rt.gui->getImage (0); }

    template <typename Def>
    Def& def (Rect bounds, std::vector<juce::Rectangle<int>> areas, std::vector<juce::Rectangle<float>> textures)
    {
        auto d = std::make_shared<Def>();
        d->name = "d" + juce::String ((int) records.size());
        d->imageIndex = 0;
        d->bounds = bounds;
        d->areas = std::move (areas);
        d->textureRects = std::move (textures);
        d->filmStripModes = { FilmStripMode::None };
        records.push_back (d); // deleted as what it is: records have no virtual destructor
        return *d;
    }

    template <typename Element, typename Def>
    Element& make (Def& d)
    {
        owned.push_back (std::make_unique<Element> (&d, rt.gui.get(), &art()));
        auto& e = static_cast<Element&> (*owned.back());
        e.setParent (rt.gui.get());
        e.setElementBounds (d.bounds);
        e.setVisibleGL (true);
        return e;
    }

    std::vector<std::shared_ptr<void>> records;
    std::vector<std::unique_ptr<GUIElement>> owned;
};

TEST_F (Displays, AnImageUsesItsFirstAreaAndTexture)
{
    auto& d = def<Image2DDef> ({ 20, 30, 40, 40 }, { { 5, 5, 10, 10 }, { 0, 0, 40, 40 } }, { cellRect (0, 0), cellRect (1, 0) });
    auto& image = make<Image2D> (d);
    ASSERT_EQ (image.subMeshIndices.size(), 1u);
    const auto s = art().getSubMeshState (image.subMeshIndices[0]);
    ASSERT_EQ (s.states.size(), 1u);
    EXPECT_EQ (placed (s.states[0]), Rect (25, 35, 10, 10));
}

TEST_F (Displays, FilmStripStatesShareFramesAndFollowThePosition)
{
    const struct
    {
        int states, frames;
        std::vector<int> expected;
    } layouts[] = { { 1, 5, { 0 } }, { 4, 2, { 0, 0, 1, 1 } }, { 4, 4, { 0, 1, 2, 3 } } };

    for (const auto& l : layouts)
    {
        auto& d = def<FilmStripImage2DDef> ({ 0, 0, 10, 10 }, { { 0, 0, 10, 10 } }, { cellRect (0, 0, 1, 4) });
        d.filmStripModes = { FilmStripMode::Columns };
        d.stateCount = l.states;
        d.frameCount = l.frames;
        d.framesPerColumn = l.frames;
        d.statePlacement = [] (int, Rect&, float& a, int) { a = 1.0f; };
        auto& strip = make<FilmStripImage2D> (d);
        const auto s = art().getSubMeshState (strip.subMeshIndices[0]);
        std::vector<int> frames;
        for (auto& st : s.states)
            frames.push_back (st.frame);
        EXPECT_EQ (frames, l.expected);
    }

    // Positions outside 0..1 and NaN are held to the ends.
    auto& strip = rt.element<FilmStripImage2D> ("strip");
    const struct { float position; int state; } positions[] = {
        { 0.0f, 0 }, { 0.49f, 0 }, { 0.5f, 1 }, { 1.0f, 2 }, { -3.0f, 0 }, { 7.0f, 2 }, { std::nanf (""), 0 },
    };
    for (const auto& p : positions)
    {
        strip.position = p.position;
        rt.tick();
        EXPECT_EQ (art().getCurrentState (strip.subMeshIndices[0]), p.state) << p.position;
    }

    // Each state sits where its placement put it; the element's alpha scales the state's.
    const auto s = art().getSubMeshState (strip.subMeshIndices[0]);
    EXPECT_EQ (placed (s.states[2]), Rect (140, 60, 10, 10));
    strip.setAlphaGL (0.5f);
    rt.tick();
    EXPECT_FLOAT_EQ (art().getSubMeshState (strip.subMeshIndices[0]).alpha, 0.5f);
}

TEST_F (Displays, ALabelSitsAtItsBoundsAndFollowsTheView)
{
    auto& caption = rt.element<Label2D> ("caption");
    EXPECT_EQ (caption.label.getBounds(), juce::Rectangle<int> (100, 130, 100, 20));
    EXPECT_EQ (caption.label.getParentComponent(), rt.gui.get());
    EXPECT_EQ (caption.label.getName(), "caption_label");
    EXPECT_TRUE (caption.label.isVisible());
    caption.setVisibleGL (false);
    EXPECT_FALSE (caption.label.isVisible());
}

TEST_F (Displays, AMeterFallsBackAndClicksClearLinkedClipMarks)
{
    auto& a = rt.element<Levelmeter2D> ("meter A");
    auto& b = rt.element<Levelmeter2D> ("meter B");

    a.level = 1.0f;
    rt.tick (35);
    EXPECT_NEAR (a.level, std::pow (0.98f, 35.0f), 1e-5f);
    EXPECT_NEAR (a.level, 0.49f, 0.01f);

    const struct
    {
        const char* what;
        Levelmeter2D* clicked;
        juce::ModifierKeys mods;
        float afterA, afterB;
    } clicks[] = {
        { "left on A", &a, Mouse::left(), 0.0f, 0.0f },
        { "left on B", &b, Mouse::left(), 0.0f, 0.0f },
        { "right on A", &a, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 1.0f },
    };

    for (const auto& c : clicks)
    {
        a.setClipMarkAlpha (1.0f);
        b.setClipMarkAlpha (1.0f);
        rt.tick (5); // stays lit until clicked
        Mouse::click (*c.clicked, c.mods);
        EXPECT_EQ (a.getClipMarkAlpha(), c.afterA) << c.what;
        EXPECT_EQ (b.getClipMarkAlpha(), c.afterB) << c.what;
    }

    // A new context clears the mark too, on the tick after it.
    a.setClipMarkAlpha (1.0f);
    rt.gui->initGUIElements();
    rt.tick();
    EXPECT_EQ (a.getClipMarkAlpha(), 0.0f);

    // Bar states are held to the states there are; before any level the bar is empty.
    EXPECT_EQ (art().getCurrentState (b.getBarSubMesh()), 10);
    b.showBarState (-4);
    EXPECT_EQ (art().getCurrentState (b.getBarSubMesh()), 0);
    b.showBarState (400);
    EXPECT_EQ (art().getCurrentState (b.getBarSubMesh()), 10);
}

TEST_F (Displays, BarStatesCutTheBarAlongItsDirection)
{
    // 5 states: fractions 1, 3/4, 1/2, 1/4, 0 of a 40 x 20 bar at (10, 10).
    const struct { MeterBarDirection direction; Rect state1; } directions[] = {
        { MeterBarDirection::Up, { 10, 15, 40, 15 } },
        { MeterBarDirection::Down, { 10, 10, 40, 15 } },
        { MeterBarDirection::Leftward, { 20, 10, 30, 20 } },
        { MeterBarDirection::Rightward, { 10, 10, 30, 20 } },
    };

    for (const auto& c : directions)
    {
        auto& d = def<Levelmeter2DDef> ({ 10, 10, 40, 20 }, { { 0, 0, 40, 20 }, { 0, 0, 4, 4 } }, { cellRect (0, 1), cellRect (1, 1) });
        d.stateCount = 5;
        d.barDirection = c.direction;
        auto& meter = make<Levelmeter2D> (d);
        const auto s = art().getSubMeshState (meter.getBarSubMesh());
        EXPECT_EQ (placed (s.states[0]), Rect (10, 10, 40, 20)) << (int) c.direction;
        EXPECT_EQ (placed (s.states[1]), c.state1) << (int) c.direction;
        EXPECT_EQ (placed (s.states[4]).getWidth() * placed (s.states[4]).getHeight(), 0.0) << (int) c.direction;
    }
}

TEST_F (Displays, ALaneShowsItsSawtoothAndFollowsItsConditions)
{
    // The product's lanes: 3-pixel segments, a 15-pixel ramp, no gap.
    auto& d = def<SignalLane2DDef> ({ 0, 100, 30, 3 }, { { 0, 0, 30, 3 } }, { cellRect (2, 1) });
    d.laneDirection = LaneDirection::LeftToRight;
    d.segmentSize = 3;
    d.pulseLength = 15.0f;
    d.pulseSpeed = 0.75f;
    auto& lane = make<SignalLane2D> (d);
    ASSERT_EQ (lane.segmentCount, 10);

    const std::vector<float> oneRamp { 0.1f, 0.3f, 0.5f, 0.7f, 0.8f };
    const auto alphas = lane.segmentAlphas();
    for (size_t i = 0; i < alphas.size(); ++i)
        EXPECT_NEAR (alphas[i], oneRamp[i % 5], 1e-6f) << i;

    // The pattern moves by the speed per tick, wrapping once round the period.
    lane.update();
    EXPECT_FLOAT_EQ (lane.pulsePhase, 14.25f);
    for (int i = 0; i < 19; ++i)
        lane.update();
    EXPECT_NEAR (lane.pulsePhase, 0.0f, 1e-4f);

    // 20 pixels of 3-pixel segments: 6 of them, the last 2 pixels empty.
    auto& d20 = def<SignalLane2DDef> ({ 0, 0, 20, 3 }, { { 0, 0, 20, 3 } }, { cellRect (2, 1) });
    d20.segmentSize = 3;
    d20.pulseLength = 15.0f;
    EXPECT_EQ (make<SignalLane2D> (d20).segmentCount, 6);

    // The synthetic lane needs its switch on; without conditions a lane follows its view only.
    auto& gated = rt.element<SignalLane2D> ("lane");
    const auto first = gated.subMeshIndices[0];
    rt.tick();
    EXPECT_TRUE (art().getSubMeshState (first).visible);
    rt.plugin.param (onOff).setValue (0.0f);
    rt.tick();
    EXPECT_FALSE (art().getSubMeshState (first).visible);
    rt.plugin.param (onOff).setValue (1.0f);
    rt.tick();
    EXPECT_TRUE (art().getSubMeshState (first).visible);
    gated.setVisibleGL (false);
    rt.tick();
    EXPECT_FALSE (art().getSubMeshState (first).visible);
}

TEST_F (Displays, RecordsThatWouldBreakTheArithmeticAreRefusedAndDrawNothing)
{
    const struct
    {
        const char* what;
        std::function<void (SignalLane2DDef&)> change;
        const char* field;
    } lanes[] = {
        { "segments of size 0", [] (SignalLane2DDef& l) { l.segmentSize = 0; }, "segmentSize" },
        { "period of 0", [] (SignalLane2DDef& l) { l.pulseLength = 0.0f; }, "pulseLength" },
        { "speed beyond the period", [] (SignalLane2DDef& l) { l.pulseSpeed = 40.0f; }, "pulseSpeed" },
        { "negative gap", [] (SignalLane2DDef& l) { l.pulseGap = -20.0f; }, "pulseGap" },
        { "NaN length", [] (SignalLane2DDef& l) { l.pulseLength = std::nanf (""); }, "pulseLength" },
    };

    for (const auto& c : lanes)
    {
        auto& d = def<SignalLane2DDef> ({ 0, 0, 30, 3 }, { { 0, 0, 30, 3 } }, { cellRect (2, 1) });
        d.segmentSize = 3;
        d.pulseLength = 15.0f;
        d.pulseSpeed = 0.75f;
        d.id = 7;
        c.change (d);
        EXPECT_TRUE (d.check ({}).contains (c.field)) << c.what << ": " << d.check ({});
        EXPECT_TRUE (d.check ({}).contains ("(id 7)")) << c.what;

        auto& lane = make<SignalLane2D> (d);
        EXPECT_EQ (lane.getDefinitionError(), d.check ({})) << c.what;
        for (int i = 0; i < 50; ++i)
            lane.update();
        for (auto a : lane.segmentAlphas())
            EXPECT_TRUE (std::isfinite (a) && a >= 0.0f && a <= 1.0f) << c.what;
        EXPECT_TRUE (std::isfinite (lane.pulsePhase)) << c.what;
    }

    // A film strip without frames or placement, and a meter of one bar state.
    auto& strip = def<FilmStripImage2DDef> ({ 0, 0, 10, 10 }, { { 0, 0, 10, 10 } }, { cellRect (0, 0) });
    strip.stateCount = 0;
    strip.frameCount = 0;
    EXPECT_TRUE (strip.check ({}).contains ("stateCount"));
    auto& s = make<FilmStripImage2D> (strip);
    s.position = 0.7f;
    s.update();
    EXPECT_EQ (s.getStateCount(), 1);

    auto& bar = def<Levelmeter2DDef> ({ 0, 0, 10, 10 }, { { 0, 0, 10, 10 }, { 0, 0, 2, 2 } }, { cellRect (0, 1), cellRect (1, 1) });
    bar.stateCount = 1;
    EXPECT_TRUE (bar.check ({}).contains ("stateCount"));
    auto& meter = make<Levelmeter2D> (bar);
    for (auto& st : art().getSubMeshState (meter.getBarSubMesh()).states)
        EXPECT_TRUE (std::isfinite (st.rect.getHeight()));
}

//==============================================================================
TEST_F (Displays, AWindowSizesItsContentToItsChildrenAndScrollsInItsZones)
{
    auto& window = rt.element<ScrollableWindow2D> ("window");
    auto& inside = rt.element ("inside");
    auto& outside = rt.element ("outside");

    // Children 0..70 wide in a 60-pixel window: the content is 70 wide, the right one cut.
    EXPECT_EQ (window.canvas, Rect (0, 0, 70, 30));
    EXPECT_EQ (outside.getBounds(), juce::Rectangle<int> (90, 15, 10, 20));
    EXPECT_EQ (inside.getBounds(), juce::Rectangle<int> (40, 15, 20, 20));

    // Ticks move nothing, so nothing is laid out again.
    const auto relayouts = window.getRelayoutCount();
    rt.tick (10);
    EXPECT_EQ (window.getRelayoutCount(), relayouts);

    // A horizontal drag in the zone scrolls, held to the content; the children follow.
    Mouse::drag (window, { 30, 15 }, { { 20, 15 }, { -50, 15 } });
    EXPECT_DOUBLE_EQ (window.canvas.getX(), -10.0);
    rt.tick();
    EXPECT_EQ (outside.getBounds(), juce::Rectangle<int> (80, 15, 20, 20));
    EXPECT_EQ (window.getRelayoutCount(), relayouts + 1);

    // A drag that starts outside both zones, or on their edge, does not scroll.
    for (auto start : { juce::Point<float> (0, 15), juce::Point<float> (59, 31) })
    {
        Mouse::drag (window, start, { { start.x + 30, start.y } });
        EXPECT_DOUBLE_EQ (window.canvas.getX(), -10.0);
    }
}

TEST_F (Displays, AWindowWhoseChildrenFitHasNoRoomToScrollAndPullsStraysIn)
{
    auto& wd = def<ScrollableWindow2DDef> ({ 0, 0, 100, 50 }, {}, {});
    wd.imageIndex = -1;
    wd.canvasRect = { 0, 0, 100, 50 };
    wd.verticalScrollZone = { 0, 0, 100, 50 };
    auto& window = make<ScrollableWindow2D> (wd);

    auto& cd = def<Image2DDef> ({ 10, 10, 20, 20 }, { { 0, 0, 20, 20 } }, { cellRect (0, 0) });
    owned.push_back (std::make_unique<Image2D> (&cd, rt.gui.get(), &art()));
    auto& child = *owned.back();
    window.addChild (&child);
    child.setParent (&window);
    window.updateCanvas (nullptr);
    EXPECT_EQ (window.canvas, Rect (0, 0, 100, 50));

    Mouse::wheel (window, 1.0f);
    EXPECT_EQ (window.canvas, Rect (0, 0, 100, 50));

    // A child dragged to a negative x moves the content right so it starts at 0.
    child.elementBounds.setX (-15);
    window.updateCanvas (nullptr);
    EXPECT_DOUBLE_EQ (child.elementBounds.getX(), 0.0);
}

TEST_F (Displays, AModuleSpreadsItsPartsAndHidesThemWithItself)
{
    const struct { std::vector<int> sizes; int side; std::vector<int> starts; } spreads[] = {
        { { 6 }, 20, { 7 } },             // one part: centred
        { { 4, 4, 4 }, 20, { 0, 8, 16 } }, // three: the outer ones touch the ends
        { { 15, 15 }, 20, { 0, 15 } },    // longer than the side: no negative gap
        { {}, 20, {} },
    };
    for (const auto& s : spreads)
        EXPECT_EQ (Module2D::spreadParts (s.sizes, s.side), s.starts);

    // The synthetic module: base at x 6, one part left of it, two right of it.
    auto& module = rt.element<Module2D> ("module");
    ASSERT_EQ (module.areas.size(), 4u);
    EXPECT_EQ (module.areas[1], juce::Rectangle<int> (0, 7, 6, 6));
    EXPECT_EQ (module.areas[2], juce::Rectangle<int> (26, 0, 6, 6));
    EXPECT_EQ (module.areas[3], juce::Rectangle<int> (26, 14, 6, 6));
    EXPECT_EQ (placed (art().getSubMeshState (module.subMeshIndices[3]).states[0]), Rect (86, 74, 6, 6));

    module.setVisibleGL (false);
    for (auto sub : module.subMeshIndices)
        EXPECT_FALSE (art().getSubMeshState (sub).visible);

    // Dragging moves it by the pointer's movement.
    module.setVisibleGL (true);
    Mouse::drag (module, { 10, 10 }, { { 15, 12 } });
    EXPECT_EQ (module.elementBounds.getPosition(), juce::Point<double> (65, 62));
}
} // namespace
