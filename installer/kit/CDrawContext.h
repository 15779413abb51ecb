#pragma once

#include "CColor.h"
#include "CFontDesc.h"
#include "CRect.h"

#include <string>

class CBitmap;

// What views draw with. Coordinates are in points of the current origin; the bridge maps them
// onto the window.
class CDrawContext
{
public:
    virtual ~CDrawContext() = default;

    virtual void fillRect(const CRect& rect, CColor colour) = 0;
    virtual void fillRoundRect(const CRect& rect, double radius, CColor colour) = 0;
    virtual void frameRect(const CRect& rect, CColor colour, double lineWidth) = 0;
    virtual void drawLine(CPoint from, CPoint to, CColor colour, double lineWidth) = 0;
    // One line of UTF-8 text, centred vertically in rect and clipped to it.
    virtual void drawString(const std::string& text, const CRect& rect, CHoriTxtAlign align, const CFontDesc* font,
                            CColor colour) = 0;
    // The part of the bitmap from offset (in points) on, drawn into dest at the bitmap's own size.
    virtual void drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint offset) = 0;

    // State: origin and clip, saved and restored in pairs.
    virtual void saveState() = 0;
    virtual void restoreState() = 0;
    virtual void translate(double dx, double dy) = 0;
    virtual void clipTo(const CRect& rect) = 0;
};
