#include "CKWWICheckboxOnOffButton.h"

CKWWICheckboxOnOffButton::CKWWICheckboxOnOffButton(const CRect& rect, IControlListener* buttonListener,
                                                   int32_t buttonTag, CBitmap* bitmap, const std::string& title,
                                                   CViewContainer* container, CHoriTxtAlign align, CFontDesc* font,
                                                   double offset, bool visibleAtStart)
    : CKWWIOnOffButton(labelRect(rect, offset), buttonListener, buttonTag, title, container, align, font, visibleAtStart),
      checkBitmap(rememberIfAny(bitmap)),
      labelOffset(offset)
{
    setMouseableArea(rect);
    setViewSize(rect, false);

    const double width = checkBitmap != nullptr ? checkBitmap->getWidth() : 0.0;
    const double height = checkBitmap != nullptr ? checkBitmap->getHeight() / 2 : 0.0;
    const double left = rect.left + 5;
    const double top = rect.top + static_cast<int>((rect.getHeight() - height) * 0.5);
    checkImage = new CViewContainer(CRect(left, top, left + width, top + height));
    checkImage->setBackground(checkBitmap);
    checkImage->setMouseableArea({}); // clicks on the box reach the row
    container->addView(checkImage);
    checkImage->remember();
    checkImage->setVisible(visibleAtStart);
}

CKWWICheckboxOnOffButton::~CKWWICheckboxOnOffButton()
{
    checkImage->forget();
    forgetIfAny(checkBitmap);
}

CPoint CKWWICheckboxOnOffButton::checkedOffset(bool checked) const
{
    return {0.0, checked && checkBitmap != nullptr ? checkBitmap->getHeight() / 2 : 0.0};
}

void CKWWICheckboxOnOffButton::setVisible(bool state)
{
    if (checkImage != nullptr)
    {
        checkImage->invalid();
        checkImage->setVisible(state);
    }
    CKWWIOnOffButton::setVisible(state);
    if (checkImage != nullptr)
        checkImage->invalid();
}
