/*
 * Drives the GUI kit's frame, buttons, scroll view and text edit with simulated input and checks
 * what the controls do and report. KitTest holds one open frame for a test, and FrameInput sends
 * that frame mouse, key and text events, which it passes on to its views. Controls report to a
 * RecordingListener, whose list is compared with the expected sequence of values. Click behaviour
 * is table-driven: play turns the steps of a ClickCase into input calls for both button types.
 */
#include "KitFakes.h"

#include "CFrame.h"
#include "CKickButton.h"
#include "COnOffButton.h"
#include "CScrollView.h"
#include "CTextEdit.h"
#include "CTextLabel.h"
#include "PluginGUIEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Records every notification with the value the control had.
struct RecordingListener : IControlListener
{
    void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

// The frame is reference counted, so the unique_ptr gives its reference back with forget instead
// of deleting the object.
struct FrameDeleter
{
    void operator()(CFrame* f) const { f->forget(); }
};

class KitTest : public ::testing::Test
{
protected:
    // Members are built in the order they are declared, so the editor exists before the frame that
    // takes its address and input binds to a finished frame. open runs in the body, after all of
    // them.
    KitTest() : frame(new CFrame(CRect(0, 0, 300, 200), &editor)), input{*frame} { frame->open(&platform); }

    // Platform and editor stand before the frame because members are destroyed in reverse order:
    // both outlive the frame, which was given their addresses.
    FakePlatform platform;
    PluginGUIEditor editor;
    std::unique_ptr<CFrame, FrameDeleter> frame;
    FrameInput input;
    RecordingListener listener;
};

struct Step
{
    char what; // p press, m move, r release
    double x;
    double y;
    // A release in the table still carries the button that was pressed.
    int32_t buttons;
};

struct ClickCase
{
    const char* name;
    std::vector<Step> steps;
    // Values in the order they are reported. The press and the moves report nothing: a release
    // inside reports 1 and then 0, a release outside only 0.
    std::vector<float> kickNotifications;
    // The on/off button toggles on a release inside and reports once, so two clicks give 1 and
    // then 0, and a release outside gives nothing.
    std::vector<float> onOffNotifications;
};

// Letters other than p and m fall through to release.
void play(FrameInput& input, const std::vector<Step>& steps)
{
    for (const Step& s : steps)
    {
        if (s.what == 'p')
            input.press(s.x, s.y, s.buttons);
        else if (s.what == 'm')
            input.move(s.x, s.y, s.buttons);
        else
            input.release(s.x, s.y, s.buttons);
    }
}

const int32_t L = CButtonState::kLButton;
const int32_t R = CButtonState::kRButton;

// Both buttons sit at (10, 10)-(60, 40).
const std::vector<ClickCase> clickCases = {
    {"click inside", {{'p', 20, 20, L}, {'r', 20, 20, L}}, {1, 0}, {1}},
    {"released outside", {{'p', 20, 20, L}, {'m', 100, 100, L}, {'r', 100, 100, L}}, {0}, {}},
    {"dragged out and back", {{'p', 20, 20, L}, {'m', 100, 100, L}, {'m', 30, 30, L}, {'r', 30, 30, L}}, {1, 0}, {1}},
    {"right button", {{'p', 20, 20, R}, {'r', 20, 20, R}}, {}, {}},
    {"two clicks", {{'p', 20, 20, L}, {'r', 20, 20, L}, {'p', 20, 20, L}, {'r', 20, 20, L}}, {1, 0, 1, 0}, {1, 0}},
    {"press elsewhere", {{'p', 150, 150, L}, {'m', 20, 20, L}, {'r', 20, 20, L}}, {}, {}},
};

// Each case runs on a new kick button and then on a new on/off button, so no value carries over
// between runs.
TEST_F(KitTest, ClickStateMachines)
{
    for (const ClickCase& c : clickCases)
    {
        SCOPED_TRACE(c.name);
        for (int kind = 0; kind < 2; ++kind)
        {
            // A list of its own for the run; the fixture's listener would go on collecting across
            // the cases.
            RecordingListener recorded;
            CControl* button = kind == 0 ? static_cast<CControl*>(new CKickButton(CRect(10, 10, 60, 40), &recorded, 1))
                                         : new COnOffButton(CRect(10, 10, 60, 40), &recorded, 1);
            frame->addView(button);
            play(input, c.steps);
            EXPECT_EQ(recorded.values, kind == 0 ? c.kickNotifications : c.onOffNotifications) << (kind == 0 ? "kick" : "on/off");
            // The frame took over the reference from new, so removing the button also frees it
            // before the next one takes its place.
            frame->removeView(button);
        }
    }
}

// While the button is held, its value follows the pointer: 1 on the press, 0 at x 200, 1 again at
// (30, 30). The release sets it to 0 although the pointer is still inside.
TEST_F(KitTest, KickButtonHoldsItsValueOnlyWhileTheMouseIsInside)
{
    auto* button = new CKickButton(CRect(10, 10, 60, 40), &listener, 1);
    frame->addView(button);
    input.press(20, 20);
    EXPECT_EQ(button->getValue(), 1.0f);
    input.move(200, 20, L);
    EXPECT_EQ(button->getValue(), 0.0f);
    input.move(30, 30, L);
    EXPECT_EQ(button->getValue(), 1.0f);
    input.release(30, 30);
    EXPECT_EQ(button->getValue(), 0.0f);
}

// Of two siblings in the same place the one added later is hit first, and hiding it uncovers the
// other. Hiding a container takes its children out of hit testing as well.
TEST_F(KitTest, HitTestingFollowsOrderVisibilityAndMouseAreas)
{
    auto* panel = new CViewContainer(CRect(100, 50, 250, 150));
    frame->addView(panel);
    auto* below = new CKickButton(CRect(10, 10, 60, 40), &listener, 1); // frame (110, 60)-(160, 90)
    panel->addView(below);
    auto* above = new CKickButton(CRect(10, 10, 60, 40), &listener, 2);
    panel->addView(above);
    auto* glass = new CViewContainer(CRect(0, 0, 150, 100)); // covers all, but lets clicks through
    glass->setMouseableArea({});
    panel->addView(glass);

    // Frame (120, 70) is (20, 20) inside the panel, which lies within the rectangle that both
    // buttons share.
    EXPECT_EQ(frame->getViewAt({120, 70}), above);
    above->setVisible(false);
    EXPECT_EQ(frame->getViewAt({120, 70}), below);
    panel->setVisible(false);
    // This rules out only the child of the hidden panel and leaves open what the frame finds
    // instead.
    EXPECT_NE(frame->getViewAt({120, 70}), below);
    panel->setVisible(true);
    // A point in the panel but on no control lands on the panel itself.
    EXPECT_EQ(frame->getViewAt({240, 140}), panel);

    CPoint p(120, 70);
    // The point is converted in place from the panel's coordinates, not the button's: (10, 10)
    // plus the panel's origin (100, 50) gives (110, 60), the button's own corner.
    below->localToFrame(p = CPoint(10, 10));
    EXPECT_EQ(p, CPoint(110, 60));
}

// A stay over the label counts as one entry, however many moves it has. Removing the hovered view
// must clear the frame's hover pointer, or the next move would call into a view that is gone.
TEST_F(KitTest, HoverEntersAndLeavesAndForgetsRemovedViews)
{
    struct HoverLabel : CTextLabel
    {
        using CTextLabel::CTextLabel;
        CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override
        {
            ++entered;
            return kMouseEventHandled;
        }
        CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override
        {
            ++exited;
            return kMouseEventHandled;
        }
        int entered = 0;
        int exited = 0;
    };
    auto* label = new HoverLabel(CRect(10, 10, 60, 40));
    // An extra reference keeps the label alive after removeView, so its counters can still be
    // read.
    label->remember();
    frame->addView(label);
    input.move(20, 20);
    input.move(25, 25);
    EXPECT_EQ(label->entered, 1);
    input.move(200, 150);
    EXPECT_EQ(label->exited, 1);
    // The second entry brings entered to 2. The move to (22, 22) after the removal must leave it
    // there.
    input.move(20, 20);
    EXPECT_EQ(frame->getHoveredView(), label);
    frame->removeView(label);
    EXPECT_EQ(frame->getHoveredView(), nullptr);
    input.move(22, 22);
    EXPECT_EQ(label->entered, 2);
    label->forget();
}

// addView takes over the reference from new, so the count is 1 until remember makes it 2.
// removeAll then drops the container's reference and clears the parent link.
TEST_F(KitTest, ContainersOwnOneReferenceOfEachChild)
{
    auto* label = new CTextLabel(CRect(0, 0, 10, 10), "x");
    frame->addView(label);
    label->remember();
    EXPECT_EQ(label->getNbReference(), 2);
    frame->removeAll();
    EXPECT_EQ(label->getNbReference(), 1);
    EXPECT_EQ(label->getParentView(), nullptr);
    label->forget();
}

TEST_F(KitTest, ScrollViewWheelKeysAndBars)
{
    auto* scroll = new CScrollView(CRect(10, 10, 110, 110), CRect(0, 0, 100, 1000), CScrollView::kVerticalScrollbar, 10);
    frame->addView(scroll);
    auto* button = new CKickButton(CRect(0, 500, 80, 520), &listener, 7);
    scroll->addView(button);

    EXPECT_TRUE(scroll->hasVerticalBar());
    EXPECT_FALSE(scroll->hasHorizontalBar());
    // The view ends at 110 and the bar takes 10 points, so the children's area ends at 100.
    EXPECT_EQ(scroll->getChildArea().right, 100);

    // One wheel step towards the user scrolls down by the step, and the offset stays in range.
    EXPECT_TRUE(frame->onWheel({50, 50}, -1.0f, 0));
    EXPECT_DOUBLE_EQ(scroll->getScrollOffset().y, scroll->wheelStep());
    // Five steps back from an offset of one step would end below 0; the offset stops at 0.
    frame->onWheel({50, 50}, 5.0f, 0);
    EXPECT_EQ(scroll->getScrollOffset().y, 0);
    input.key(KitVirtualKey::end);
    // The largest offset is the content height minus the visible height, 1000 - 100 = 900.
    EXPECT_EQ(scroll->getScrollOffset().y, 900);
    input.key(KitVirtualKey::pageUp);
    // The page keys move by 85 of the 100 visible points, so 15 points of the old page stay in
    // view.
    EXPECT_EQ(scroll->getScrollOffset().y, 900 - 85);

    // Children move with the area: the button at y 500 is under frame y 10 + 500 - offset.
    scroll->setScrollOffset({0, 495});
    // With offset 495 the button covers frame y 15 to 35, so y 20 hits it.
    input.click(20, 20);
    EXPECT_EQ(listener.values, (std::vector<float>{1, 0}));

    // A click on the bar below the thumb pages down; the wheel outside the view does nothing.
    scroll->setScrollOffset({0, 0});
    // x 105 falls on the bar, which covers 100 to 110. A click there pages by the full 100 points,
    // not by the 85 of the page keys.
    input.click(105, 100);
    EXPECT_DOUBLE_EQ(scroll->getScrollOffset().y, 100);
    EXPECT_FALSE(frame->onWheel({200, 150}, -1.0f, 0));
}

TEST_F(KitTest, TextEditTypingAndFocus)
{
    auto* edit = new CTextEdit(CRect(10, 10, 200, 30), &listener, 2, "/opt/é");
    frame->addView(edit);
    // This button has no listener, so clicking it cannot add to the reports counted for the edit.
    auto* other = new CKickButton(CRect(10, 100, 60, 130), nullptr, 9);
    frame->addView(other);

    input.type("x"); // no focus yet: nothing changes
    EXPECT_EQ(edit->getText(), "/opt/é");

    input.click(190, 20); // caret at the end
    EXPECT_EQ(frame->getFocusView(), edit);
    input.key(KitVirtualKey::back); // removes the two bytes of é at once
    input.type("vst");
    EXPECT_EQ(edit->getText(), "/opt/vst");
    input.key(KitVirtualKey::home);
    input.key(KitVirtualKey::deleteKey);
    EXPECT_EQ(edit->getText(), "opt/vst");
    input.key(KitVirtualKey::escape); // restores the text the edit began with
    EXPECT_EQ(edit->getText(), "/opt/é");
    // Escape also gives up the focus, and a cancelled edit reports nothing.
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_TRUE(listener.values.empty());

    input.click(190, 20);
    // Control+A selects the whole text, so what is typed next replaces it.
    KitKeyCode selectAll;
    selectAll.character = 'a';
    selectAll.modifiers = CButtonState::kControl;
    frame->onKeyDown(selectAll);
    input.type("/srv/plug-ins");
    EXPECT_EQ(edit->getText(), "/srv/plug-ins");
    input.click(20, 110); // a click elsewhere ends the edit and reports it once
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(listener.values.size(), 1u);

    input.click(190, 20);
    input.type("x");
    input.key(KitVirtualKey::enter);
    EXPECT_EQ(edit->getText(), "/srv/plug-insx");
    // Enter ends the edit with a report just as the loss of focus did, which makes two in all.
    EXPECT_EQ(listener.values.size(), 2u);

    // The caret goes to the character boundary nearest the click (6 points per byte here).
    input.click(10 + 13, 20);
    // The click is 13 points into the text. The nearest boundaries are at 12 and 18, so the caret
    // goes to 12 / 6 = 2.
    EXPECT_EQ(edit->getCaret(), 2u);
}

// The scroll view itself is visible in both halves; only its parent page is hidden at first, and
// that alone must keep the key away. Nothing is clicked beforehand, so the key reaches the view
// without focus.
TEST_F(KitTest, KeysGoToShownViewsOnly)
{
    auto* page = new CViewContainer(CRect(0, 0, 300, 200));
    frame->addView(page);
    auto* scroll = new CScrollView(CRect(0, 0, 100, 100), CRect(0, 0, 100, 400), CScrollView::kVerticalScrollbar, 10);
    page->addView(scroll);
    page->setVisible(false);
    input.key(KitVirtualKey::pageDown);
    EXPECT_EQ(scroll->getScrollOffset().y, 0);
    page->setVisible(true);
    input.key(KitVirtualKey::pageDown);
    EXPECT_GT(scroll->getScrollOffset().y, 0);
}
} // namespace
