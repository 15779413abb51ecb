#pragma once

#include "CViewContainer.h"

// The look of one scroll bar of a scroll view.
class CScrollbar
{
public:
    void setScrollerColor(CColor c) { scrollerColour = c; }
    CColor getScrollerColor() const { return scrollerColour; }
    void setFrameColor(CColor c) { frameColour = c; }
    CColor getFrameColor() const { return frameColour; }
    void setBackgroundColor(CColor c) { backgroundColour = c; }
    CColor getBackgroundColor() const { return backgroundColour; }

private:
    CColor scrollerColour{140, 146, 156, 255};
    CColor frameColour = kTransparentCColor;
    CColor backgroundColour{20, 21, 24, 255};
};

// A container that shows part of a larger area. Its children lie in the area's coordinates;
// the wheel, the arrow and page keys and the scroll bars move the visible part.
class CScrollView : public CViewContainer
{
public:
    enum Style : int32_t
    {
        kHorizontalScrollbar = 1 << 1,
        kVerticalScrollbar = 1 << 2,
    };

    CScrollView(const CRect& size, const CRect& containerSize, int32_t style, double scrollbarWidth = 16,
                CBitmap* background = nullptr);

    const CRect& getContainerSize() const { return containerSize; }
    void setContainerSize(const CRect& rect);
    CPoint getScrollOffset() const { return scrollOffset; }
    // Clamped to the area.
    void setScrollOffset(CPoint offset);
    CScrollbar* getVerticalScrollbar() { return (style & kVerticalScrollbar) != 0 ? &vertical : nullptr; }
    CScrollbar* getHorizontalScrollbar() { return (style & kHorizontalScrollbar) != 0 ? &horizontal : nullptr; }

    // Whether each bar is shown: only when the area is larger than the view in its direction.
    bool hasVerticalBar() const;
    bool hasHorizontalBar() const;

    CPoint getChildOrigin() const override;
    CRect getChildArea() const override;
    CView* getViewAt(const CPoint& where) override;

    void draw(CDrawContext* context) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    int32_t onKeyDown(const KitKeyCode& key) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

    // Pixels one wheel step moves: a twentieth of the area's height.
    double wheelStep() const { return containerSize.getHeight() * 0.05; }

protected:
    // In this view's parent coordinates.
    CRect verticalBarRect() const;
    CRect horizontalBarRect() const;
    CRect verticalThumbRect() const;
    CRect horizontalThumbRect() const;
    double maxScrollX() const;
    double maxScrollY() const;

    CRect containerSize;
    int32_t style;
    double barWidth;
    CPoint scrollOffset;
    CScrollbar vertical;
    CScrollbar horizontal;

private:
    enum class Drag
    {
        none,
        vertical,
        horizontal
    };
    Drag drag = Drag::none;
    CPoint dragStart;
    CPoint offsetAtDragStart;
};
