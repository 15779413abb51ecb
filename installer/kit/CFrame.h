#pragma once

#include "CViewContainer.h"
#include "KitPlatformView.h"

class PluginGUIEditor;

// The root of a window's views. It takes the platform's mouse, wheel and key events (in frame
// coordinates), routes them to its views, keeps the focus, the mouse capture and the hovered
// view, and passes redraw requests on to the platform.
class CFrame : public CViewContainer
{
public:
    CFrame(const CRect& size, PluginGUIEditor* editor);
    ~CFrame() override;

    // Attaches the frame to the platform view that draws it; false without one.
    bool open(KitPlatformView* platform);
    void close();
    KitPlatformView* getPlatformView() const { return platformView; }
    PluginGUIEditor* getEditor() const { return editor; }

    CFrame* getFrame() const override { return const_cast<CFrame*>(this); }
    CPoint getChildOrigin() const override { return {}; }
    CRect getChildArea() const override { return {0, 0, size.getWidth(), size.getHeight()}; }

    void invalidRect(const CRect& rect);
    void idle();
    // The frame draws at its own origin.
    void draw(CDrawContext* context) override;

    // Events from the platform, in frame coordinates.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // The mouse left the whole frame.
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    int32_t onKeyDown(const KitKeyCode& key) override;
    int32_t onKeyUp(const KitKeyCode& key) override;

    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    CView* getMouseDownView() const { return mouseDownView; }
    CView* getHoveredView() const { return hoveredView; }

    // Called by a container before it lets go of a view, so that no pointer to it is kept.
    void onViewRemoved(CView* view);

private:
    void updateHover(CPoint where, const CButtonState& buttons);

    PluginGUIEditor* editor;
    KitPlatformView* platformView = nullptr;
    CView* focusView = nullptr;
    CView* mouseDownView = nullptr;
    CView* hoveredView = nullptr;
};
