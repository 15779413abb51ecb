/*
 * Wraps the title in a new text label and hands it to the label button base with five palette
 * colours, of which the third and fourth alone are not the transparent one.
 */
#include "CKWWIOnOffButton.h"

#include "KWOIPalette.h"

CKWWIOnOffButton::CKWWIOnOffButton(const CRect& rect, IControlListener* buttonListener, int32_t buttonTag,
                                   const std::string& title, CViewContainer* container, CHoriTxtAlign align,
                                   CFontDesc* font, bool visibleAtStart)
    : CKWWILabelButton(rect, buttonListener, buttonTag, new CTextLabel(rect, title), container, align, font,
                       visibleAtStart,
                       {KWOIPalette::transparentColour, KWOIPalette::transparentColour, KWOIPalette::textColour,
                        KWOIPalette::highlightColour, KWOIPalette::transparentColour})
{
}
