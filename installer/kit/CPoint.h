/*
 * A pair of coordinates, compared exactly; offset changes the point in place and returns it so
 * that calls can be chained.
 */
#pragma once

struct CPoint
{
    double x = 0;
    double y = 0;

    CPoint() = default;
    CPoint(double px, double py) : x(px), y(py) {}

    CPoint& offset(double dx, double dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
};
