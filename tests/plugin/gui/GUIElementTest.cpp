/*
 * Checks how GUI elements turn their records into positions, clip windows, mouse areas and
 * visibility, and which records are refused. A fixture builds a small element tree on a GUI canvas
 * without drawing anything. Tests usually make the elements parent first, adjust their records or
 * fields, then apply bounds to start the layout. Results are read from the elements, from what a
 * recording subclass saw in its callbacks, and from the sub-mesh states of the shared image. The
 * last test needs no elements and checks records alone.
 */
#include "GuiTestSupport.h"
#include "gui/GUIElement.h"
#include "gui/OpenGLManager.h"

#include <gtest/gtest.h>

#include <cmath>

using guitest::Window;
using guitest::windowOf;

namespace
{
using Rect = juce::Rectangle<double>;

// A recording element: the overridden callbacks store what the layout passes them, so tests can
// check both the values and the number of calls.
struct TestElement : GUIElement
{
    TestElement (CommonDef* d, OpenGLMultiImage* im) : GUIElement (d, nullptr, im)
    {
        if (im != nullptr)
        {
            const auto s = im->addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, { 0, 0, 100000, 100000 });
            im->addState ({ 0, 0, 1, 1 }, 0.0f, 0, s);
            subMeshIndices.push_back (s);
        }
    }

    void setVisibleGL (bool v) override
    {
        visibleGL = v;
        visibleCalls.push_back (v);
    }
    void update() override {}
    // The scale factors are references, so a value written here goes back to the caller. The
    // incoming scale is stored first, which keeps seenScale free of the override; an override of 0
    // leaves the scale alone.
    void boundsChanged (double& sx, double& sy, std::vector<Rect> const& globalAreas) override
    {
        seenScale = { sx, sy };
        seenAreas = globalAreas;
        ++boundsCalls;
        if (overrideScaleX > 0.0)
            sx = overrideScaleX;
    }

    juce::Point<double> seenScale;
    std::vector<Rect> seenAreas;
    std::vector<bool> visibleCalls;
    int boundsCalls = 0;
    double overrideScaleX = 0.0;
};

// A 970 x 574 GUI canvas with one multi-image; elements are direct children of the canvas.
struct Elements : ::testing::Test
{
    // Expected GL windows are derived from this size: 574 is the height from which y is flipped.
    Elements()
    {
        gui.setSize (970, 574);
        high = guitest::atlasDefFor (guitest::solidPng (64, 64, juce::Colours::white));
        low = high;
        image = gui.addImage (std::make_unique<OpenGLMultiImage> (&high, &low, &gui));
    }

    // parentId is used as an index into elements, so a parent must be made before its children and
    // ids must follow the order of creation: 0, 1, 2. No layout is applied here; a test does that
    // through build() or setElementBounds().
    TestElement& make (Rect bounds, int id, int parentId = -1, bool withImage = true)
    {
        auto def = std::make_unique<CommonDef>();
        def->bounds = bounds;
        def->id = id;
        def->parentId = parentId;
        def->name = "e" + juce::String (id);
        def->areas = { { 0, 0, (int) bounds.getWidth(), (int) bounds.getHeight() } };
        def->textureRects = { { 0, 0, 10, 10 } };
        def->imageIndex = withImage ? 0 : -1;
        defs.push_back (std::move (def));
        // The element keeps a raw pointer to its record. Records are held through unique_ptr, so
        // the pointer stays good when defs grows.
        elements.push_back (std::make_unique<TestElement> (defs.back().get(), withImage ? image : nullptr));
        auto& e = *elements.back();
        // Nested elements go directly under gui too, so getBounds() gives GUI coordinates for them
        // as well. The element tree exists just through setParent() and addChild().
        gui.addChildComponent (e);

        if (parentId < 0)
        {
            e.setParent (&gui);
        }
        else
        {
            auto& p = *elements[(size_t) parentId];
            e.setParent (&p);
            if (p.acceptsChildren)
                p.addChild (&e);
        }

        return e;
    }

    // Reapplying the current bounds is enough to run the layout of the element and of the children
    // added to it.
    void build (TestElement& e) { e.setElementBounds (e.elementBounds); }

    OpenGLManager gui;
    OpenGLTextureAtlasDef high, low;
    OpenGLMultiImage* image = nullptr;
    std::vector<std::unique_ptr<CommonDef>> defs;
    // Declared last, so the elements are destroyed before the records they point to and before
    // gui.
    std::vector<std::unique_ptr<TestElement>> elements;
};

//==============================================================================
struct AxisCase
{
    const char* what;
    int positionMode, sizeMode;
    double nearEdge, farEdge;
};

class LayoutModes : public Elements, public ::testing::WithParamInterface<AxisCase> {};

// Parent extent 1000, defined size 50, current span 100 .. 180, far margin 20, scale 2.
TEST_P (LayoutModes, MoveTheEdgesOnBothAxes)
{
    const auto c = GetParam();

    for (const bool vertical : { false, true })
    {
        // The vertical case is the horizontal one with its axes swapped, so one table row serves
        // both. Taking elements.size() as the id keeps ids equal to indices on the second pass.
        auto& e = make (vertical ? Rect (0, 100, 10, 50) : Rect (100, 0, 50, 10), (int) elements.size());
        auto& d = *e.def;
        (vertical ? d.yPositionMode : d.xPositionMode) = (PositionMode) c.positionMode;
        (vertical ? d.heightMode : d.widthMode) = (SizeMode) c.sizeMode;
        // The current span is 80 while the defined size is 50, so the expected edges show which of
        // the two a mode uses.
        e.setElementBounds (vertical ? Rect (0, 100, 10, 80) : Rect (100, 0, 80, 10));
        (vertical ? e.bottomMargin : e.rightMargin) = 20.0;

        e.parentBoundsChanged (vertical ? 1.0 : 2.0, vertical ? 2.0 : 1.0, { 0, 0, vertical ? 10.0 : 1000.0, vertical ? 1000.0 : 10.0 });

        const auto n = vertical ? e.elementBounds.getY() : e.elementBounds.getX();
        const auto f = vertical ? e.elementBounds.getBottom() : e.elementBounds.getRight();
        EXPECT_DOUBLE_EQ (n, c.nearEdge) << c.what << (vertical ? " (vertical)" : " (horizontal)");
        EXPECT_DOUBLE_EQ (f, c.farEdge) << c.what << (vertical ? " (vertical)" : " (horizontal)");
        // The other axis is all Fixed and stays.
        EXPECT_DOUBLE_EQ (vertical ? e.elementBounds.getX() : e.elementBounds.getY(), 0.0);
    }
}

// Anchored puts the far edge at 1000 - 20 = 980 and the near edge at 980 - 50 = 930. A scaled size
// scales the far edge, not the length: with a fixed position it ends at 180 * 2 = 360, not at 100
// + 160 = 260. Scaled with fixed returns to the defined size, 200 + 50 = 250, but fixed with fixed
// keeps the current 80. An unknown mode on either side leaves both edges alone.
INSTANTIATE_TEST_SUITE_P (
    Table, LayoutModes,
    ::testing::Values (AxisCase { "anchored, fixed", 2, 0, 930, 980 }, AxisCase { "anchored, stretched", 2, 2, 930, 980 },
                       AxisCase { "scaled, fixed", 1, 0, 200, 250 }, AxisCase { "scaled, scaled", 1, 1, 200, 360 },
                       AxisCase { "scaled, stretched", 1, 2, 200, 980 }, AxisCase { "fixed, fixed", 0, 0, 100, 180 },
                       AxisCase { "fixed, scaled", 0, 1, 100, 360 }, AxisCase { "fixed, stretched", 0, 2, 100, 980 },
                       AxisCase { "unknown position mode", 3, 1, 100, 180 }, AxisCase { "unknown size mode", 1, 7, 100, 180 }));

//==============================================================================
TEST_F (Elements, SetElementBoundsScalesAreasAgainstTheDefinedSize)
{
    auto& e = make ({ 100, 50, 200, 100 }, 0);
    e.areas = { { 10, 10, 50, 20 }, { 0, 0, 200, 100 } };
    // The scale is 400 / 200 = 2 across and 50 / 100 = 0.5 down. The first area therefore starts
    // at 100 + 10 * 2 = 120 and 50 + 10 * 0.5 = 55, and measures 100 by 10.
    e.setElementBounds ({ 100, 50, 400, 50 });

    EXPECT_EQ (e.seenScale, juce::Point<double> (2.0, 0.5));
    ASSERT_EQ (e.seenAreas.size(), 2u);
    EXPECT_EQ (e.seenAreas[0], Rect (120, 55, 100, 10));
    EXPECT_EQ (e.seenAreas[1], Rect (100, 50, 400, 50));
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (100, 50, 400, 50));

    // A window is left, top, right, bottom with y counted upwards, so an unclipped element gets
    // the whole GUI, its top at 574.
    EXPECT_EQ (windowOf (image->getSubMeshState (e.subMeshIndices[0])), (Window { 0.0f, 574.0f, 970.0f, 0.0f }));
}

TEST_F (Elements, ChildrenSitOnTheParentsScrolledCanvasAndAreClippedByIt)
{
    auto& p = make ({ 100, 100, 300, 200 }, 0);
    auto& c = make ({ 10, 10, 50, 50 }, 1, 0);
    p.def->clipsChildren = true;
    p.canvas.setPosition (-20, -10);

    build (p); // lays out the child too

    // Parent position, canvas offset and own position add up: 100 - 20 + 10 = 90 across, 100 - 10
    // + 10 = 100 down. The child spans 90 to 140, and the clip from 100 leaves a width of 40.
    EXPECT_EQ (c.getGlobalPosition(), juce::Point<double> (90, 100));
    EXPECT_EQ (p.getClipWindow(), Rect (100, 100, 300, 200));
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (100, 100, 40, 50)); // cut at the clip's left edge
    EXPECT_EQ (c.boundsCalls, 1);

    // The parent's clip runs from y 100 to 300, which flips to 574 - 100 = 474 and 574 - 300 =
    // 274.
    EXPECT_EQ (windowOf (image->getSubMeshState (c.subMeshIndices[0])), (Window { 100.0f, 474.0f, 400.0f, 274.0f }));

    // The parent's own sub-mesh is clipped by the GUI, not by itself.
    EXPECT_EQ (image->getSubMeshState (p.subMeshIndices[0]).window[2], 970.0f);
}

TEST_F (Elements, ClipWindowsThatMissEachOtherHideEverythingBelow)
{
    auto& p = make ({ 100, 100, 50, 50 }, 0);
    auto& q = make ({ 200, 200, 20, 20 }, 1, 0);
    auto& e = make ({ 0, 0, 10, 10 }, 2, 1);
    p.def->clipsChildren = true;
    q.def->clipsChildren = true;
    build (p);

    // q starts at 100 + 200 = 300, but p's clip ends at 150, so the intersection has width 150 -
    // 300 = -150. Keeping the negative size is what puts the window's left edge, 300, right of its
    // right edge, 150.
    const auto k = q.getClipWindow();
    EXPECT_EQ (k.getX(), 300.0);
    EXPECT_EQ (k.getWidth(), -150.0); // not clamped
    EXPECT_EQ (k.getHeight(), -150.0);
    EXPECT_TRUE (e.getBounds().isEmpty());

    const auto state = image->getSubMeshState (e.subMeshIndices[0]);
    const auto* w = state.window;
    EXPECT_GT (w[0], w[2]); // left of the window lies right of its right edge: nothing passes
}

TEST_F (Elements, AnElementOutsideItsClipWindowGetsNoMouseArea)
{
    auto& p = make ({ 100, 100, 50, 50 }, 0);
    // The element starts at 200 on the canvas, beyond the clip's right edge at 150.
    auto& e = make ({ 100, 0, 10, 10 }, 1, 0);
    p.def->clipsChildren = true;
    build (p);

    EXPECT_TRUE (e.getBounds().isEmpty());
    EXPECT_FALSE (e.hitTest (0, 0));
}

TEST_F (Elements, ScaleFactorsLeftByBoundsChangedReachTheChildren)
{
    auto& p = make ({ 0, 0, 100, 100 }, 0);
    auto& c = make ({ 10, 0, 20, 20 }, 1, 0);
    c.def->xPositionMode = PositionMode::Scaled;
    // The bounds equal the defined size, so the scale would be 1; the child at 10 * 3 = 30 shows
    // that the changed factor is passed on. Its width stays 20 because its size mode is still
    // fixed.
    p.overrideScaleX = 3.0;
    build (p);
    EXPECT_DOUBLE_EQ (c.elementBounds.getX(), 30.0);
    EXPECT_DOUBLE_EQ (c.elementBounds.getWidth(), 20.0);
}

TEST_F (Elements, AParentThatTakesNoChildrenStillPlacesThem)
{
    auto& p = make ({ 100, 100, 300, 200 }, 0);
    // Must be cleared before the child is made, because make() reads it to decide whether to call
    // addChild(). The child then knows its parent for its position, but the parent passes neither
    // layout nor the disabled state on to it.
    p.acceptsChildren = false;
    auto& c = make ({ 10, 10, 50, 50 }, 1, 0);
    build (c);
    EXPECT_TRUE (p.children.empty());
    EXPECT_EQ (c.getGlobalPosition(), juce::Point<double> (110, 110));

    const auto before = c.boundsCalls;
    build (p);
    EXPECT_EQ (c.boundsCalls, before);
    p.setElementEnabled (false);
    EXPECT_TRUE (c.isEnabled());
}

TEST_F (Elements, HitsFallThroughToChildrenAndMissWhenDisabled)
{
    auto& p = make ({ 100, 100, 300, 200 }, 0);
    auto& c = make ({ 10, 10, 50, 50 }, 1, 0);
    build (p);

    // Points are local to the element asked. The child covers 10 to 60 inside its parent, so the
    // parent's (15, 15) is the child's (5, 5); x = 300 is already outside a parent 300 wide.
    EXPECT_TRUE (c.hitTest (5, 5));
    EXPECT_FALSE (p.hitTest (15, 15)); // over the child
    EXPECT_TRUE (p.hitTest (200, 150));
    EXPECT_FALSE (p.hitTest (300, 150));
    EXPECT_FALSE (p.hitTest (-1, 0));

    c.setElementEnabled (false);
    EXPECT_TRUE (p.hitTest (15, 15)); // a disabled child takes nothing
    p.setElementEnabled (false);
    EXPECT_FALSE (p.hitTest (200, 150));
}

TEST_F (Elements, DisablingHidesTheDrawingOfTheWholeSubtree)
{
    auto& p = make ({ 0, 0, 100, 100 }, 0);
    auto& c = make ({ 0, 0, 10, 10 }, 1, 0);
    auto& g = make ({ 0, 0, 5, 5 }, 2, 1);
    p.setElementEnabled (false);

    for (auto* e : { &p, &c, &g })
    {
        EXPECT_FALSE (e->isEnabled());
        // Exactly one call per element: nothing was laid out beforehand, and the grandchild must
        // not be told twice.
        ASSERT_EQ (e->visibleCalls.size(), 1u);
        EXPECT_FALSE (e->visibleCalls[0]);
    }
}

TEST_F (Elements, SetAlphaReachesEverySubMeshAndTheHighlight)
{
    auto& e = make ({ 0, 0, 100, 100 }, 0);
    const auto extra = image->addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, { 0, 0, 1, 1 });
    // The highlight is kept in its own pair of fields, not in subMeshIndices, so the alpha has to
    // reach it separately.
    const auto hl = image->addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, { 0, 0, 1, 1 });
    e.subMeshIndices.push_back (extra);
    e.highlightImage = image;
    e.highlightSubMesh = hl;

    e.setAlphaGL (0.3f);
    EXPECT_EQ (e.alphaGL, 0.3f);
    for (auto s : { e.subMeshIndices[0], extra, hl })
        EXPECT_EQ (image->getSubMeshState (s).alpha, 0.3f) << s;
}

TEST_F (Elements, AllFixedResizeReappliesTheLayout)
{
    auto& e = make ({ 10, 20, 30, 40 }, 0);
    build (e);
    const auto calls = e.boundsCalls;
    // No edge moves with fixed modes, yet boundsChanged() must still run once, although the bounds
    // are the same as before.
    e.parentBoundsChanged (972.0 / 970.0, 1.0, { 0, 0, 972, 574 });
    EXPECT_EQ (e.elementBounds, Rect (10, 20, 30, 40));
    EXPECT_EQ (e.boundsCalls, calls + 1);
}

TEST_F (Elements, ConstructionCopiesTheRecord)
{
    // Not built on purpose: these values have to hold straight after construction, before any
    // layout.
    auto& e = make ({ 10, 20, 30, 40 }, 0);
    EXPECT_EQ (e.getName(), "e0");
    EXPECT_EQ (e.canvas, Rect (0, 0, 30, 40));
    EXPECT_EQ (e.elementBounds, Rect (10, 20, 30, 40));
    EXPECT_FALSE (e.visibleGL);
    EXPECT_FALSE (e.getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (e.getDefinitionError().isEmpty());
    EXPECT_EQ (e.getSpecificClipWindow(), Rect (0, 0, 30, 40));
}

TEST_F (Elements, ARecordWithoutSizeIsRefusedAndLaidOutUnscaled)
{
    // The element is still constructed and reports the fault through getDefinitionError().
    // Dividing the new width 50 by the defined 0 would give an infinite scale, so 1 is expected
    // instead.
    auto& e = make ({ 10, 20, 0, 40 }, 0);
    EXPECT_TRUE (e.getDefinitionError().contains ("width and height")) << e.getDefinitionError();

    e.setElementBounds ({ 10, 20, 50, 40 });
    EXPECT_TRUE (std::isfinite (e.seenScale.x));
    EXPECT_EQ (e.seenScale.x, 1.0);
}

//==============================================================================
TEST (CommonDefCheck, RefusesRecordsThatCannotBeBuilt)
{
    // Returns a fresh record for each case, so a refusal can come from nothing but the one change
    // made to it.
    const auto valid = []
    {
        CommonDef d;
        d.name = "knob";
        d.id = 3;
        d.parentId = 1;
        d.imageIndex = 2;
        d.bounds = { 0, 0, 10, 10 };
        d.areas = { { 0, 0, 10, 10 } };
        d.textureRects = { { 0, 0, 20, 20 } };
        d.filmStripModes = { FilmStripMode::ColumnsMirrored };
        return d;
    };

    struct Case
    {
        const char* what;
        std::function<void (CommonDef&)> change;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        { "valid", [] (CommonDef&) {}, nullptr },
        { "zero width", [] (CommonDef& d) { d.bounds.setWidth (0); }, "width and height" },
        { "zero height", [] (CommonDef& d) { d.bounds.setHeight (0); }, "width and height" },
        { "id past the table", [] (CommonDef& d) { d.id = 10; }, "id is outside" },
        { "negative id", [] (CommonDef& d) { d.id = -1; }, "id is outside" },
        { "unknown parent", [] (CommonDef& d) { d.parentId = 10; }, "parentId" },
        { "own parent", [] (CommonDef& d) { d.parentId = 3; }, "own parent" },
        { "root", [] (CommonDef& d) { d.parentId = -1; }, nullptr },
        { "image past the pairs", [] (CommonDef& d) { d.imageIndex = 5; }, "imageIndex" },
        { "image below -1", [] (CommonDef& d) { d.imageIndex = -2; }, "imageIndex" },
        { "no image", [] (CommonDef& d) { d.imageIndex = -1; d.areas.clear(); d.textureRects.clear(); }, nullptr },
        { "image without texture rectangles", [] (CommonDef& d) { d.textureRects.clear(); }, "at least one area" },
        { "unknown film-strip mode", [] (CommonDef& d) { d.filmStripModes = { FilmStripMode::None, (FilmStripMode) 5 }; }, "film-strip mode 5" },
    };

    for (auto& c : cases)
    {
        auto d = valid();
        c.change (d);
        // With sizes 10 and 5, ids and parents run from 0 to 9 and images from 0 to 4, so 10 and 5
        // are the first values refused. The message must also quote the record's name.
        const auto message = d.check (10, 5);

        if (c.message == nullptr)
            EXPECT_TRUE (message.isEmpty()) << c.what << ": " << message;
        else
            EXPECT_TRUE (message.contains (c.message) && message.contains ("'knob'")) << c.what << ": " << message;
    }

    // Both numbers would be refused against sizes 10 and 5; calling check() without sizes accepts
    // them.
    auto unbounded = valid();
    unbounded.id = 99;
    unbounded.imageIndex = 40;
    EXPECT_TRUE (unbounded.check().isEmpty()); // tables unknown: not checked
}
} // namespace
