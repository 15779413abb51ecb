#include "CKWWIKickButton.h"

#include "KWOIPalette.h"

CKWWIKickButton::CKWWIKickButton(const CRect& rect, IControlListener* buttonListener, int32_t buttonTag,
                                 const std::string& title, CViewContainer* parent, CHoriTxtAlign align,
                                 CFontDesc* font, bool visibleAtStart)
    : CKickButton(rect, buttonListener, buttonTag, nullptr, {}),
      normalBackColour(KWOIPalette::linkColour),
      hoverBackColour(KWOIPalette::highlightColour),
      normalFontColour(KWOIPalette::textColour),
      hoverFontColour(KWOIPalette::textColour),
      frameColour(KWOIPalette::transparentColour),
      label(new CTextLabel(rect, title, nullptr, CParamDisplay::kRoundRectStyle))
{
    label->setBackColor(normalBackColour);
    label->setFontColor(normalFontColour);
    label->setFrameColor(frameColour);
    label->setHoriAlign(align);
    label->setFont(font);
    label->setRoundRectRadius(5);
    parent->addView(label);
    label->remember(); // the button's own reference; the parent holds the other
    parent->addView(this);
    CKWWIKickButton::setVisible(visibleAtStart);
}

CKWWIKickButton::~CKWWIKickButton() { label->forget(); }

void CKWWIKickButton::setVisible(bool state)
{
    label->setVisible(state);
    CKickButton::setVisible(state);
}

void CKWWIKickButton::draw(CDrawContext* context)
{
    // Held down: the key darkens.
    if (value > 0.5f && label->getBackColor().alpha != 0)
        context->fillRoundRect(size, 5, CColor{0, 0, 0, 70});
    dirty = false;
}

CMouseEventResult CKWWIKickButton::onMouseEntered(CPoint&, const CButtonState&)
{
    label->setFontColor(hoverFontColour);
    label->setBackColor(hoverBackColour);
    hovered = true;
    return kMouseEventHandled;
}

CMouseEventResult CKWWIKickButton::onMouseExited(CPoint&, const CButtonState&)
{
    label->setFontColor(normalFontColour);
    label->setBackColor(normalBackColour);
    hovered = false;
    return kMouseEventHandled;
}

void CKWWIKickButton::applyNormalColours()
{
    label->setBackColor(normalBackColour);
    label->setFontColor(normalFontColour);
    label->setFrameColor(frameColour);
}
