/*
 * Does rectangle arithmetic on four edges, with y growing downwards. The changing methods work in
 * place and return the rectangle itself, so a caller that still needs the old one must copy it
 * first. Nothing keeps the edges in order: a large inset can make the width negative, which
 * isEmpty reports as empty.
 */
#pragma once

#include "CPoint.h"

#include <algorithm>

// A rectangle given by its edges; right and bottom lie just outside it.
struct CRect
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    CRect() = default;
    CRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    double getWidth() const { return right - left; }
    double getHeight() const { return bottom - top; }
    CPoint getTopLeft() const { return {left, top}; }
    bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& offset(double dx, double dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& moveTo(double x, double y) { return offset(x - left, y - top); }
    CRect& setWidth(double w)
    {
        right = left + w;
        return *this;
    }
    CRect& setHeight(double h)
    {
        bottom = top + h;
        return *this;
    }
    // Both sides move by the full amount, so inset(3, 0) turns a width of 10 into 4; negative
    // amounts enlarge.
    CRect& inset(double dx, double dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    CRect& normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }
    // The part this rectangle shares with r (empty when none).
    CRect& bound(const CRect& r)
    {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        // Uses the new left, so 0 to 10 bound by 20 to 30 gives 20 to 20, empty rather than
        // negative.
        right = std::max(left, std::min(right, r.right));
        bottom = std::max(top, std::min(bottom, r.bottom));
        return *this;
    }
    bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};
