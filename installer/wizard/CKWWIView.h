/*
 * Paints its rectangle in one colour, which setColour can replace later through setAndInvalidate.
 */
#pragma once

#include "CView.h"

// A plain view filled with one colour.
class CKWWIView : public CView
{
public:
    CKWWIView(const CRect& rect, CColor fill) : CView(rect), colour(fill) {}

    void setColour(CColor fill) { setAndInvalidate(colour, fill); }
    CColor getColour() const { return colour; }

    void draw(CDrawContext* context) override
    {
        // The fill comes after the base drawing and so lies over it; a colour with zero alpha
        // skips the fill.
        CView::draw(context);
        if (colour.alpha != 0)
            context->fillRect(size, colour);
    }

private:
    CColor colour;
};
