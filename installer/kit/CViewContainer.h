#pragma once

#include "CBitmap.h"
#include "CColor.h"
#include "CView.h"

#include <vector>

// A view that holds other views. It owns one reference of each child; children added later
// lie above earlier ones.
class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    // Takes over the caller's reference of the view.
    bool addView(CView* view);
    bool removeView(CView* view, bool withForget = true);
    void removeAll(bool withForget = true);
    int getNbViews() const { return static_cast<int>(children.size()); }
    CView* getView(int index) const;
    bool isChild(const CView* view, bool deep = false) const;

    void setBackgroundColor(CColor colour) { setAndInvalidate(backgroundColour, colour); }
    CColor getBackgroundColor() const { return backgroundColour; }
    // Remembers the bitmap; null removes it.
    void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    void setBackgroundOffset(CPoint offset) { setAndInvalidate(backgroundOffset, offset); }
    CPoint getBackgroundOffset() const { return backgroundOffset; }

    void draw(CDrawContext* context) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    int32_t onKeyDown(const KitKeyCode& key) override;
    int32_t onKeyUp(const KitKeyCode& key) override;

    // Where the children's origin lies in this container's parent coordinates.
    virtual CPoint getChildOrigin() const { return size.getTopLeft(); }
    // A point of this container's parent coordinates in its children's.
    CPoint toChildCoordinates(CPoint where) const;
    // The region (in this container's parent coordinates) in which children show and are hit.
    virtual CRect getChildArea() const { return size; }
    // The deepest visible, mouse-enabled view whose mouse area holds the point (given in this
    // container's parent coordinates); the container itself when no child does, null when
    // the point is outside its own mouse area.
    virtual CView* getViewAt(const CPoint& where);

    bool isContainer() const override { return true; }

protected:
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);
    void drawChildren(CDrawContext* context);

    std::vector<CView*> children;

private:
    CColor backgroundColour = kTransparentCColor;
    CBitmap* background = nullptr;
    CPoint backgroundOffset;
};
