#pragma once

#include "CBaseObject.h"
#include "CDrawContext.h"
#include "CRect.h"
#include "KitEvents.h"

class CFrame;
class CViewContainer;

// A rectangle of the window that draws itself and may take mouse, wheel and key events.
// A view's rectangle and the points it receives are in its parent container's coordinates.
class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    ~CView() override = default;

    virtual void draw(CDrawContext* context);

    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // distance: wheel steps, positive away from the user (scrolls up).
    virtual bool onWheel(const CPoint& where, float distance, const CButtonState& buttons);
    // Answers 1 when handled, -1 when not.
    virtual int32_t onKeyDown(const KitKeyCode& key);
    virtual int32_t onKeyUp(const KitKeyCode& key);

    virtual bool wantsFocus() const { return false; }
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    const CRect& getMouseableArea() const { return mouseableArea; }
    void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    double getWidth() const { return size.getWidth(); }
    double getHeight() const { return size.getHeight(); }

    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }

    // Asks for the view to be drawn again.
    void invalid();
    void setDirty(bool state = true);
    bool isDirty() const { return dirty; }

    CViewContainer* getParentView() const { return parent; }
    virtual CFrame* getFrame() const;
    // Between the coordinates of this view's parent and those of the frame.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;
    // The part of the frame this view covers.
    CRect getFrameRect() const;
    // Visible itself and all its parents.
    bool isShown() const;

    virtual bool isContainer() const { return false; }

protected:
    // Sets a member the view is drawn from and asks for the view to be drawn again.
    template <class T>
    void setAndInvalidate(T& member, const T& newValue)
    {
        member = newValue;
        invalid();
    }

    CRect size;
    CRect mouseableArea;
    bool visible = true;
    bool mouseEnabled = true;
    bool dirty = false;

private:
    friend class CViewContainer;
    CViewContainer* parent = nullptr;
};
