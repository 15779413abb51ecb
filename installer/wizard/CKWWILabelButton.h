#pragma once

#include "CTextLabel.h"
#include "CViewContainer.h"

// A button of the kit drawn as a text label of its own, which takes the hover colours while the
// mouse is over the button. The label lies under the button in the same parent.
template <class Button>
class CKWWILabelButton : public Button
{
public:
    struct Colours
    {
        CColor normalBack, hoverBack, normalFont, hoverFont, frame;
    };

    ~CKWWILabelButton() override { label->forget(); }

    void setVisible(bool state) override
    {
        label->setVisible(state);
        Button::setVisible(state);
    }

    CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override
    {
        showColours(hoverFontColour, hoverBackColour);
        hovered = true;
        return kMouseEventHandled;
    }

    CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override
    {
        showColours(normalFontColour, normalBackColour);
        hovered = false;
        return kMouseEventHandled;
    }

    CTextLabel* getLabel() const { return label; }
    bool isHovered() const { return hovered; }
    // Puts the normal colours and the frame colour on the label.
    void applyNormalColours()
    {
        label->setBackColor(normalBackColour);
        label->setFontColor(normalFontColour);
        label->setFrameColor(frameColour);
    }

    CColor normalBackColour;
    CColor hoverBackColour;
    CColor normalFontColour;
    CColor hoverFontColour;
    CColor frameColour;

protected:
    // Adds the label, then the button, to the parent.
    CKWWILabelButton(const CRect& rect, IControlListener* buttonListener, int32_t buttonTag, CTextLabel* buttonLabel,
                     CViewContainer* container, CHoriTxtAlign align, CFontDesc* font, bool visibleAtStart,
                     const Colours& colours)
        : Button(rect, buttonListener, buttonTag),
          normalBackColour(colours.normalBack),
          hoverBackColour(colours.hoverBack),
          normalFontColour(colours.normalFont),
          hoverFontColour(colours.hoverFont),
          frameColour(colours.frame),
          label(buttonLabel)
    {
        applyNormalColours();
        label->setHoriAlign(align);
        label->setFont(font);
        container->addView(label);
        label->remember(); // the button's own reference; the container holds the other
        container->addView(this);
        CKWWILabelButton::setVisible(visibleAtStart);
    }

    CTextLabel* label;
    bool hovered = false;

private:
    void showColours(CColor font, CColor back)
    {
        label->setFontColor(font);
        label->setBackColor(back);
    }
};
