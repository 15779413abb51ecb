#pragma once

#include "CTextLabel.h"
#include "CViewContainer.h"
#include "IControlListener.h"
#include "InstallerModel.h"
#include "OfflineInstallerResources.h"

#include <cstdint>
#include <string>

class CBitmap;
class CFrame;
class CKWWIKickButton;

// Page indices.
enum KWOIPageIndex : int32_t
{
    kPageInitialize = 0,
    kPageEula = 1,
    kPageSelection = 2,
    kPageVSTPath = 3,
    kPageInstall = 5,
    kPageFinish = 6,
    kPageWelcome = 7,
};

// What all wizard pages share: the layout (background, logo, content panel and the button row)
// and the way a page reports a result to the wizard.
class KWOIPageBase : public IControlListener, public CViewContainer
{
public:
    using ResultCallback = void (*)(void* owner, const int32_t& pageIndex, const int32_t& result);

    KWOIPageBase(const CRect& pageRect, int32_t pageIndex, OfflineInstallerResources* resources, void* parentView);

    // Builds the fixed views and hides the page.
    virtual void buildPage() = 0;
    // The first show with a model builds the views the page takes from the model.
    void setPageVisible(bool visible, CFrame* frame);

    int32_t onKeyDown(const KitKeyCode& key) override { return CViewContainer::onKeyDown(key); }
    int32_t onKeyUp(const KitKeyCode& key) override { return CViewContainer::onKeyUp(key); }
    void valueChanged(CControl*) override {}

    int32_t getPageIndex() const { return pageIndex; }
    CViewContainer* getContentPanel() const { return contentPanel; }
    const CRect& getContentRect() const { return contentRect; }

    ResultCallback resultCallback = nullptr;
    void* callbackOwner = nullptr;
    InstallerModel* model = nullptr;

    // Button slots, counted from the right.
    enum Slot
    {
        firstSlot = 0,
        secondSlot = 1,
        thirdSlot = 2,
    };

protected:
    // A control acts on the notification of its press, not on the release that follows it.
    static bool isPress(const CControl* control);
    void report(int32_t result);
    // The views a page shows from the model; built once, on its first show with a model.
    virtual void buildContent() {}

    // The common layout: background, logo and an empty content panel.
    void buildFrame();
    // Adds the content panel to the page and hides the page.
    void finishFrame();
    CKWWIKickButton* addButton(Slot slot, const std::string& title, int32_t tag);
    // A text block of the page: left-aligned, 26 high, from x 6 to right.
    CTextLabel* addText(double top, KWOIFont font, const std::string& text, double right);
    // A left-aligned text block in the text colour.
    CTextLabel* addText(const CRect& rect, KWOIFont font, const std::string& text);
    CFontDesc* font(KWOIFont role) const { return resources->font(role); }
    CBitmap* loadBitmap(const std::string& name, double scaleFactor) const;
    double panelWidth() const { return contentRect.getWidth(); }
    double panelHeight() const { return contentRect.getHeight(); }

    OfflineInstallerResources* resources;
    int32_t pageIndex;
    void* parentView;
    CRect pageRect;
    CRect contentRect;
    CViewContainer* contentPanel = nullptr;

private:
    bool built = false;
};

// A kit text label with no background bitmap, coloured and aligned in one call.
CTextLabel* makeTextLabel(const CRect& rect, const std::string& text, CColor fontColour, CColor backColour,
                          CHoriTxtAlign align, CFontDesc* font, CColor frameColour);
