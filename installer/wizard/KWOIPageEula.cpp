/*
 * Shows the licence text and reports whether the user accepts it. On the first show with a model,
 * buildText loads and wraps the text, puts one label per line into a scroll view and lays a link
 * button over a line in which a URL is found. Presses arrive in valueChanged, which reports accept
 * or decline, or hands the URL kept in the button to the host.
 */
#include "KWOIPageEula.h"

#include "CKWWILinkButton.h"
#include "CKWWIScrollView.h"
#include "KWData.h"
#include "KWOIPalette.h"
#include "KWWITextHelper.h"
#include "KWWizardHost.h"

#include <algorithm>
#include <cstring>

namespace
{
// A link written without its scheme ("www.…") is opened as https.
std::string linkTarget(const std::string& link)
{
    return link.rfind("www.", 0) == 0 ? "https://" + link : link;
}
} // namespace

void KWOIPageEula::buildPage()
{
    buildFrame();
    addButton(firstSlot, "Decline", declineButton);
    addButton(secondSlot, "Accept", acceptButton);
    finishFrame();
}

void KWOIPageEula::buildContent()
{
    const double w = panelWidth();
    addText(0, KWOIFont::title, "License Agreement", w);
    addText(30, KWOIFont::body, "Please read the following License Agreement. You must accept the terms of this", w);
    addText(44, KWOIFont::body, "agreement before continuing with the installation.", w);
    buildText();
}

std::string KWOIPageEula::loadLicence() const
{
    KWData data;
    const std::string path = resources->resourcePath("LicenseAgreement.txt");
    // A resources folder, when set, decides the source: a failed read there does not fall back to
    // the built-in resource.
    const bool loaded = resources->setup != nullptr && !resources->setup->resourcesFolder.empty()
                            ? data.read(path.c_str(), 0)
                            : data.fromResource("LicenseAgreement.txt", 0);
    if (!loaded || data.getPtr() == nullptr)
        return {};
    const char* bytes = reinterpret_cast<const char*>(data.getPtr());
    // The text ends at the first null byte or at the data's size, whichever comes first, so the
    // data needs no terminator.
    return std::string(bytes, strnlen(bytes, data.getSize()));
}

void KWOIPageEula::buildText()
{
    wrappedText = KWWITextHelper::wordWrap(loadLicence(), wrapWidth);
    // Counts line feeds, so a last line without one is missing from the count. The 46 added to the
    // area's height covers the top margin of 6 and leaves 40 for such a line: at a pitch of 14,
    // 100 feeds give 1446, and that line ends at 1420.
    const auto lineCount = std::count(wrappedText.begin(), wrappedText.end(), '\n');
    const double pitch = font(KWOIFont::licence)->getSize() + 4;
    const double w = panelWidth();

    const CRect viewRect(10, 80, w - 10, 320);
    // As wide as the longest line can be, so no scroll bar offers empty space to the right.
    const double areaWidth = 6 + wrapWidth * characterWidth + 6;
    scrollView = new CKWWIScrollView(viewRect, CRect(0, 0, areaWidth, lineCount * pitch + 46),
                                     CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar, 14);
    scrollView->setBackgroundColor(KWOIPalette::transparentColour);
    for (CScrollbar* bar : {scrollView->getVerticalScrollbar(), scrollView->getHorizontalScrollbar()})
    {
        if (bar == nullptr)
            continue;
        bar->setScrollerColor(KWOIPalette::linkColour);
        bar->setFrameColor(KWOIPalette::transparentColour);
        bar->setBackgroundColor(KWOIPalette::transparentColour);
    }

    CRect lineRect(6, 6, viewRect.getWidth() - 6, 6 + pitch);
    size_t offset = 0;
    while (offset < wrappedText.size())
    {
        const size_t feed = wrappedText.find('\n', offset);
        // Text after the last feed is shown in pieces of at most 72 characters. An empty line has
        // length 0 and still gets a label and its full height.
        const size_t length = feed != std::string::npos ? feed - offset
                                                        : std::min<size_t>(wrapWidth, wrappedText.size() - offset);
        const std::string line = wrappedText.substr(offset, length);
        scrollView->addView(makeTextLabel(lineRect, line, KWOIPalette::textColour, KWOIPalette::transparentColour,
                                          kLeftText, font(KWOIFont::licence), KWOIPalette::transparentColour));

        const std::string url = KWWITextHelper::extractURL(line);
        if (!url.empty())
        {
            // The leading blanks of the result stand for the link's column in the line. With 10
            // blanks and a link of 20 characters, the button spans x 61 to 171. This holds only
            // while each character of the licence font is characterWidth wide.
            const size_t blanks = url.find_first_not_of(' ');
            const std::string link = url.substr(blanks);
            const CRect linkRect(6 + blanks * characterWidth, lineRect.top, 6 + url.size() * characterWidth,
                                 lineRect.bottom);
            auto* button = new CKWWILinkButton(linkRect, this, linkButton, link, scrollView, kCenterText,
                                               font(KWOIFont::licence), true);
            button->setURL(linkTarget(link));
            // Both backgrounds take the panel's colour because the button lies over a label that
            // already holds the same words.
            button->normalBackColour = KWOIPalette::panelColour;
            button->hoverBackColour = KWOIPalette::panelColour;
            button->normalFontColour = KWOIPalette::linkColour;
            button->hoverFontColour = KWOIPalette::highlightColour;
            button->frameColour = KWOIPalette::transparentColour;
            // The colour fields were changed after construction, so they have to be applied to the
            // button here.
            button->applyNormalColours();
            button->getLabel()->setStyle(CParamDisplay::kDefaultStyle);
            linkButtons.push_back(button);
        }
        lineRect.offset(0, pitch);
        // Steps over the feed as well; without the extra 1 an empty line would be found again and
        // the loop would not end.
        offset += length + (feed != std::string::npos ? 1 : 0);
    }
    contentPanel->addView(scrollView);
}

void KWOIPageEula::valueChanged(CControl* control)
{
    if (!isPress(control))
        return;
    switch (control->getTag())
    {
    case acceptButton: report(accept); break;
    case declineButton: report(decline); break;
    case linkButton:
        // Finding the control in linkButtons proves its type before the cast below, which the tag
        // alone would not. Without a host the press does nothing.
        if (std::find(linkButtons.begin(), linkButtons.end(), control) != linkButtons.end()
            && resources->host != nullptr)
            resources->host->openURL(static_cast<CKWWILinkButton*>(control)->getURL());
        break;
    default: break;
    }
}
