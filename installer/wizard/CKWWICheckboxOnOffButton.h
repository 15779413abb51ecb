#pragma once

#include "CBitmap.h"
#include "CKWWIOnOffButton.h"

// A check box row: the box image on the left, the title labelOffset further right, and the
// whole row clickable. The owner shows the state by moving the image's background offset.
class CKWWICheckboxOnOffButton : public CKWWIOnOffButton
{
public:
    CKWWICheckboxOnOffButton(const CRect& rect, IControlListener* listener, int32_t tag, CBitmap* checkBitmap,
                             const std::string& title, CViewContainer* container, CHoriTxtAlign align, CFontDesc* font,
                             double labelOffset, bool visible);
    ~CKWWICheckboxOnOffButton() override;

    void setVisible(bool state) override;
    CViewContainer* getCheckImage() const { return checkImage; }
    CBitmap* getCheckBitmap() const { return checkBitmap; }
    // The background offset that shows the checked (true) or the unchecked half.
    CPoint checkedOffset(bool checked) const;

private:
    static CRect labelRect(CRect rect, double offset)
    {
        rect.left += offset;
        return rect;
    }

    CBitmap* checkBitmap;
    double labelOffset;
    CViewContainer* checkImage = nullptr;
};
