#pragma once

#include "CScrollView.h"

// A scroll view whose wheel slows down on tall areas, so long texts do not fly past.
class CKWWIScrollView : public CScrollView
{
public:
    using CScrollView::CScrollView;

    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    // The wheel distance after the scaling for an area of the given height.
    static float scaledDistance(double areaHeight, float distance);
};
