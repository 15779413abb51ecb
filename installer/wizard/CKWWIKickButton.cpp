#include "CKWWIKickButton.h"

#include "KWOIPalette.h"

namespace
{
CTextLabel* roundedLabel(const CRect& rect, const std::string& title)
{
    auto* label = new CTextLabel(rect, title, nullptr, CParamDisplay::kRoundRectStyle);
    label->setRoundRectRadius(5);
    return label;
}
} // namespace

CKWWIKickButton::CKWWIKickButton(const CRect& rect, IControlListener* buttonListener, int32_t buttonTag,
                                 const std::string& title, CViewContainer* container, CHoriTxtAlign align,
                                 CFontDesc* font, bool visibleAtStart)
    : CKWWILabelButton(rect, buttonListener, buttonTag, roundedLabel(rect, title), container, align, font, visibleAtStart,
                       {KWOIPalette::linkColour, KWOIPalette::highlightColour, KWOIPalette::textColour,
                        KWOIPalette::textColour, KWOIPalette::transparentColour})
{
}

// The label is a view of its own beneath the button, so only the shade is painted here. A label
// with a fully transparent background gets no shade.
void CKWWIKickButton::draw(CDrawContext* context)
{
    // Held down: the key darkens.
    if (value > 0.5f && label->getBackColor().alpha != 0)
        context->fillRoundRect(size, 5, CColor{0, 0, 0, 70});
    dirty = false;
}
