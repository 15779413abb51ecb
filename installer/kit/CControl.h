#pragma once

#include "CView.h"
#include "IControlListener.h"

#include <cstdint>

// A view with a value between a minimum and a maximum, a tag and one listener.
class CControl : public CView
{
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

    virtual void setValue(float newValue);
    float getValue() const { return value; }
    void setMin(float v) { vmin = v; }
    float getMin() const { return vmin; }
    void setMax(float v) { vmax = v; }
    float getMax() const { return vmax; }
    void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    void setListener(IControlListener* l) { listener = l; }
    IControlListener* getListener() const { return listener; }

    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing; }
    // Tells the listener that the value changed.
    virtual void valueChanged();

protected:
    // Draws the half of a two-state bitmap (released above, pressed below) that the value shows,
    // from offset on.
    void drawStateHalf(CDrawContext* context, const CBitmap* bitmap, CPoint offset) const;

    IControlListener* listener;
    int32_t tag;
    float value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    bool editing = false;
};
