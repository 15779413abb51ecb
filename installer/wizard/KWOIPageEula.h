#pragma once

#include "KWOIPageBase.h"

#include <vector>

class CKWWILinkButton;
class CKWWIScrollView;

// The licence agreement: the text in a scroll view, its web links as buttons, Accept and Decline.
class KWOIPageEula : public KWOIPageBase
{
public:
    enum Result : int32_t
    {
        accept = 0,
        decline = 1,
    };
    enum Tag : int32_t
    {
        acceptButton = 0,
        declineButton = 1,
        linkButton = 2,
    };

    static constexpr int32_t wrapWidth = 72;
    static constexpr double characterWidth = 5.5; // one character of the licence font

    using KWOIPageBase::KWOIPageBase;
    void buildPage() override;
    void valueChanged(CControl* control) override;

    std::vector<CKWWILinkButton*> linkButtons;
    CKWWIScrollView* scrollView = nullptr;
    // The licence text as shown, after wrapping.
    std::string wrappedText;

protected:
    void buildContent() override;

private:
    std::string loadLicence() const;
    void buildText();
};
