/*
 * Draws in layers: the bitmap or back colour, then the frame, then the text from getDisplayText,
 * which a subclass can override. The references to bitmap and font are given back in the
 * destructor.
 */
#include "CParamDisplay.h"

#include "CBitmap.h"

#include <charconv>

CParamDisplay::CParamDisplay(const CRect& viewSize, CBitmap* bitmap, int32_t displayStyle)
    : CControl(viewSize), background(rememberIfAny(bitmap)), style(displayStyle)
{
}

CParamDisplay::~CParamDisplay()
{
    forgetIfAny(background);
    forgetIfAny(font);
}

void CParamDisplay::setFont(CFontDesc* newFont)
{
    exchangeReference(font, newFont);
    invalid();
}

std::string CParamDisplay::getDisplayText() const
{
    char buffer[32];
    // to_chars writes no terminating null, so the string ends at the returned pointer; 0.5 gives
    // "0.50".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

void CParamDisplay::drawBack(CDrawContext* context) const
{
    // A bitmap without an image falls back to the back colour. The frame below is drawn in both
    // cases.
    if (background != nullptr && background->getPlatformBitmap() != nullptr)
        context->drawBitmap(*background, size, {});
    else if (backColour.alpha != 0)
    {
        if ((style & kRoundRectStyle) != 0)
            context->fillRoundRect(size, roundRectRadius, backColour);
        else
            context->fillRect(size, backColour);
    }
    if (frameColour.alpha != 0 && frameWidth > 0)
        context->frameRect(size, frameColour, frameWidth);
}

CRect CParamDisplay::textRect() const
{
    CRect r = size;
    // inset changes the copy, so size stays as it was.
    return r.inset(textInset.x, textInset.y);
}

void CParamDisplay::draw(CDrawContext* context)
{
    drawBack(context);
    if ((style & kNoTextStyle) == 0)
        context->drawString(getDisplayText(), textRect(), horiAlign, font, fontColour);
    dirty = false;
}
