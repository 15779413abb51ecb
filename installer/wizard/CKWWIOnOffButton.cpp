#include "CKWWIOnOffButton.h"

#include "KWOIPalette.h"

CKWWIOnOffButton::CKWWIOnOffButton(const CRect& rect, IControlListener* buttonListener, int32_t buttonTag,
                                   const std::string& title, CViewContainer* parent, CHoriTxtAlign align,
                                   CFontDesc* font, bool visibleAtStart)
    : COnOffButton(rect, buttonListener, buttonTag, nullptr),
      normalBackColour(KWOIPalette::transparentColour),
      hoverBackColour(KWOIPalette::transparentColour),
      normalFontColour(KWOIPalette::textColour),
      hoverFontColour(KWOIPalette::highlightColour),
      frameColour(KWOIPalette::transparentColour),
      label(new CTextLabel(rect, title))
{
    label->setBackColor(normalBackColour);
    label->setFontColor(normalFontColour);
    label->setFrameColor(frameColour);
    label->setHoriAlign(align);
    label->setFont(font);
    parent->addView(label);
    label->remember();
    parent->addView(this);
    CKWWIOnOffButton::setVisible(visibleAtStart);
}

CKWWIOnOffButton::~CKWWIOnOffButton() { label->forget(); }

void CKWWIOnOffButton::setVisible(bool state)
{
    label->setVisible(state);
    COnOffButton::setVisible(state);
}

CMouseEventResult CKWWIOnOffButton::onMouseEntered(CPoint&, const CButtonState&)
{
    label->setFontColor(hoverFontColour);
    label->setBackColor(hoverBackColour);
    hovered = true;
    return kMouseEventHandled;
}

CMouseEventResult CKWWIOnOffButton::onMouseExited(CPoint&, const CButtonState&)
{
    label->setFontColor(normalFontColour);
    label->setBackColor(normalBackColour);
    hovered = false;
    return kMouseEventHandled;
}
