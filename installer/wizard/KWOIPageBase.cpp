/*
 * Gives the wizard pages their shared frame and their way back to the wizard. A page calls
 * buildFrame first, because that creates the content panel the buttons and texts go into, and
 * finishFrame last, which attaches the panel and hides the page. Views that depend on the model
 * wait until setPageVisible shows the page with a model set. A result then leaves through report
 * to the registered callback.
 */
#include "KWOIPageBase.h"

#include "CBitmap.h"
#include "CFrame.h"
#include "CKWWIKickButton.h"
#include "KWOIPalette.h"
#include "KitPlatformView.h"

std::string OfflineInstallerResources::resourcePath(const std::string& name) const
{
    const std::string folder = setup != nullptr ? setup->resourcesFolder : std::string();
    // Without a setup or a folder the bare name comes back. A slash is added just where the folder
    // lacks one, so "/a" and "/a/" both give "/a/x.png" for "x.png".
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

CTextLabel* makeTextLabel(const CRect& rect, const std::string& text, CColor fontColour, CColor backColour,
                          CHoriTxtAlign align, CFontDesc* font, CColor frameColour)
{
    auto* label = new CTextLabel(rect, text);
    label->setFontColor(fontColour);
    label->setBackColor(backColour);
    label->setHoriAlign(align);
    label->setFont(font);
    label->setFrameColor(frameColour);
    return label;
}

KWOIPageBase::KWOIPageBase(const CRect& rect, int32_t index, OfflineInstallerResources* shared, void* parentOfPage)
    : CViewContainer(rect),
      resources(shared),
      pageIndex(index),
      parentView(parentOfPage),
      pageRect(rect),
      contentRect(146, 6, rect.getWidth() - 6, rect.getHeight() - 6)
{
}

bool KWOIPageBase::isPress(const CControl* control) { return control != nullptr && control->getValue() > 0.5f; }

void KWOIPageBase::report(int32_t result)
{
    // The result is dropped unless both the callback and its owner are set.
    if (resultCallback != nullptr && callbackOwner != nullptr)
        resultCallback(callbackOwner, pageIndex, result);
}

void KWOIPageBase::setPageVisible(bool state, CFrame* frame)
{
    if (!built && state && model != nullptr)
    {
        // Set before the call, so that a show made from within buildContent cannot build the views
        // twice. A show without a model leaves it false, and a later one still builds.
        built = true;
        buildContent();
    }
    setVisible(state);
    if (frame != nullptr && state)
        frame->setFocusView(this);
}

CBitmap* KWOIPageBase::loadBitmap(const std::string& name, double scaleFactor) const
{
    std::shared_ptr<const KitPlatformBitmap> image;
    if (resources->platform != nullptr)
        image = resources->platform->loadBitmap(resources->resourcePath(name));
    auto* bitmap = new CBitmap(image);
    // A bitmap of height 0 keeps its own scale; the caller gets an object in either case and has
    // to forget it.
    if (bitmap->getHeight() != 0)
        bitmap->setScaleFactor(scaleFactor);
    return bitmap;
}

void KWOIPageBase::buildFrame()
{
    setBackgroundColor(KWOIPalette::backgroundColour);

    CBitmap* logo = loadBitmap("QDLogoSmall.png", 2);
    const double bottom = pageRect.getHeight() - 16;
    auto* logoView = new CViewContainer(CRect(16, bottom - logo->getHeight(), 16 + logo->getWidth(), bottom));
    logoView->setBackground(logo);
    logoView->setMouseableArea({});
    logo->forget();
    addView(logoView);

    contentPanel = new CViewContainer(contentRect);
    contentPanel->setBackgroundColor(KWOIPalette::panelColour);
}

void KWOIPageBase::finishFrame()
{
    addView(contentPanel);
    setPageVisible(false, nullptr);
}

CKWWIKickButton* KWOIPageBase::addButton(Slot slot, const std::string& title, int32_t tag)
{
    const double w = panelWidth();
    const double h = panelHeight();
    // Slots are 110 apart and buttons 90 wide, which leaves a gap of 20: in a panel 500 wide, slot
    // 0 spans 404 to 494 and slot 1 spans 294 to 384.
    const double right = w - 6 - 110 * static_cast<int>(slot);
    return new CKWWIKickButton(CRect(right - 90, h - 38, right, h - 6), this, tag, title, contentPanel, kCenterText,
                               font(KWOIFont::button), true);
}

CTextLabel* KWOIPageBase::addText(double top, KWOIFont role, const std::string& text, double right)
{
    return addText(CRect(6, top, right, top + 26), role, text);
}

CTextLabel* KWOIPageBase::addText(const CRect& rect, KWOIFont role, const std::string& text)
{
    CTextLabel* label = makeTextLabel(rect, text, KWOIPalette::textColour, KWOIPalette::transparentColour, kLeftText,
                                      font(role), KWOIPalette::transparentColour);
    contentPanel->addView(label);
    return label;
}
