/*
 * Holds the look of a text display as properties that draw reads; the colour, frame, alignment,
 * inset and style setters go through setAndInvalidate. A subclass changes the text by overriding
 * getDisplayText and can reuse drawBack and textRect in a draw of its own.
 */
#pragma once

#include "CColor.h"
#include "CControl.h"
#include "CFontDesc.h"

#include <string>

// Shows a control's value as text over a back colour, with an optional frame.
class CParamDisplay : public CControl
{
public:
    // Bit flags to be combined with |, so both together are 3.
    enum Style : int32_t
    {
        kDefaultStyle = 0,
        kRoundRectStyle = 1 << 0, // the back colour fills a rounded rectangle
        kNoTextStyle = 1 << 1,
    };

    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = kDefaultStyle);
    ~CParamDisplay() override;

    // Remembers the font.
    void setFont(CFontDesc* font);
    CFontDesc* getFont() const { return font; }
    void setFontColor(CColor colour) { setAndInvalidate(fontColour, colour); }
    CColor getFontColor() const { return fontColour; }
    // An alpha of 0 leaves the back unpainted.
    void setBackColor(CColor colour) { setAndInvalidate(backColour, colour); }
    CColor getBackColor() const { return backColour; }
    void setFrameColor(CColor colour) { setAndInvalidate(frameColour, colour); }
    CColor getFrameColor() const { return frameColour; }
    // A width of zero or less draws no frame.
    void setFrameWidth(double width) { setAndInvalidate(frameWidth, width); }
    double getFrameWidth() const { return frameWidth; }
    void setHoriAlign(CHoriTxtAlign align) { setAndInvalidate(horiAlign, align); }
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    // Taken off both sides: an inset of {4, 0} makes the text area 8 points narrower.
    void setTextInset(CPoint inset) { setAndInvalidate(textInset, inset); }
    CPoint getTextInset() const { return textInset; }
    void setStyle(int32_t newStyle) { setAndInvalidate(style, newStyle); }
    int32_t getStyle() const { return style; }
    // Has an effect with kRoundRectStyle when no bitmap image covers the back.
    void setRoundRectRadius(double radius) { setAndInvalidate(roundRectRadius, radius); }

    void draw(CDrawContext* context) override;

    // The text shown: the value with two decimals, whatever the locale.
    virtual std::string getDisplayText() const;

protected:
    void drawBack(CDrawContext* context) const;
    CRect textRect() const;

    // May be null; the constructor remembers it and the destructor forgets it.
    CBitmap* background;
    // Null until setFont is called, and drawString is then given null.
    CFontDesc* font = nullptr;
    CColor fontColour = kWhiteCColor;
    CColor backColour = kBlackCColor;
    // The same black as the default back, so the frame doesn't stand out until one of them
    // changes.
    CColor frameColour = kBlackCColor;
    double frameWidth = 1.0;
    CHoriTxtAlign horiAlign = kCenterText;
    CPoint textInset;
    int32_t style;
    double roundRectRadius = 6.0;
};
