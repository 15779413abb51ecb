#include "CKWWIScrollView.h"

namespace
{
// Areas taller than this scroll by less per wheel step than their height alone would give:
// the part above counts an eighth.
constexpr float fullSpeedHeight = 600.0f;
constexpr float tallPartWeight = 0.125f;
} // namespace

float CKWWIScrollView::scaledDistance(double areaHeight, float distance)
{
    const float h = static_cast<float>(areaHeight);
    if (h > fullSpeedHeight)
        return ((h - fullSpeedHeight) * tallPartWeight + fullSpeedHeight) * distance / h;
    return distance;
}

bool CKWWIScrollView::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    return CScrollView::onWheel(where, scaledDistance(containerSize.getHeight(), distance), buttons);
}
