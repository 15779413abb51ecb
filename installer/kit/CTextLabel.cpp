/*
 * Stores the label's text and asks for a redraw only when setText really changes it.
 */
#include "CTextLabel.h"

CTextLabel::CTextLabel(const CRect& viewSize, const std::string& labelText, CBitmap* bitmap, int32_t labelStyle)
    : CParamDisplay(viewSize, bitmap, labelStyle), text(labelText)
{
}

void CTextLabel::setText(const std::string& newText)
{
    if (newText == text)
        return;
    text = newText;
    invalid();
}
