/*
 * Shortens the wheel distance for areas taller than 600 before the base class scrolls.
 */
#include "CKWWIScrollView.h"

float CKWWIScrollView::scaledDistance(double areaHeight, float distance)
{
    const float h = static_cast<float>(areaHeight);
    // The excess over 600 counts for one eighth: at height 1400 the factor is 700 / 1400, so the
    // distance is halved.
    if (h > 600.0f)
        return ((h - 600.0f) * 0.125f + 600.0f) * distance / h;
    return distance;
}

bool CKWWIScrollView::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    return CScrollView::onWheel(where, scaledDistance(containerSize.getHeight(), distance), buttons);
}
