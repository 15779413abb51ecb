#include "OfflineInstallerUI.h"

#include "CFrame.h"
#include "KWOIPageEula.h"
#include "KWOIPageFinish.h"
#include "KWOIPageInitialize.h"
#include "KWOIPageInstall.h"
#include "KWOIPageSelection.h"
#include "KWOIPageVSTPath.h"
#include "KWOIPageWelcome.h"
#include "KWOIPalette.h"
#include "KWWizardHost.h"

#include <algorithm>

namespace
{
struct FontRow
{
    const char* family;
    double size;
    int32_t style;
};

// A row's position becomes its index in resources.fonts, so reordering rows changes the fonts the
// pages get. A table shorter than fontCount would still compile, with null family names at its
// end.
constexpr FontRow fontTable[OfflineInstallerResources::fontCount] = {
    {"Ubuntu", 14, kNormalFace},       {"Eurostile", 34, kBoldFace},     {"Nunito", 14, kNormalFace},
    {"Nunito", 14, kUnderlineFace},    {"Ubuntu Mono", 13, kNormalFace}, {"Ubuntu Mono", 11, kNormalFace},
    {"Nunito", 12, kUnderlineFace},    {"Nunito", 13, kNormalFace},      {"Nunito", 14, kNormalFace},
    {"Nunito", 13, kBoldFace},         {"Nunito", 15, kNormalFace},      {"Nunito", 15, kUnderlineFace},
    {"Eurostile", 42, kBoldFace},      {"Eurostile", 48, kBoldFace},     {"League Gothic", 24, kNormalFace},
    {"Nunito", 16, kBoldFace},         {"Nunito", 14, kNormalFace},      {"Nunito", 10, kNormalFace},
    {"Nunito", 11, kNormalFace},       {"Nunito", 12, kNormalFace},      {"Nunito", 12, kBoldFace},
};
} // namespace

OfflineInstallerUI::OfflineInstallerUI(KWWizardHost& wizardHost, KWInstallerSetup installerSetup)
    : host(wizardHost), setup(std::move(installerSetup))
{
    for (size_t i = 0; i < resources.fonts.size(); ++i)
        resources.fonts[i] = new CFontDesc(fontTable[i].family, fontTable[i].size, fontTable[i].style);
    // resources only borrows: the host belongs to the caller and must outlive the wizard, while
    // setup is the wizard's own copy.
    resources.host = &host;
    resources.setup = &setup;
    rect_.top = 0;
    rect_.left = 0;
    rect_.bottom = 386;
    rect_.right = 600;
}

OfflineInstallerUI::~OfflineInstallerUI()
{
    // The pages' views use the fonts, so the frame is released before the wizard gives up its own
    // font references.
    close();
    for (CFontDesc*& font : resources.fonts)
    {
        font->forget();
        font = nullptr;
    }
}

bool OfflineInstallerUI::open(KitPlatformView* parent)
{
    parentView = parent;
    PluginGUIEditor::open(parent);
    auto* newFrame = new CFrame(CRect(0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top), this);
    if (!newFrame->open(parent))
    {
        newFrame->forget();
        return false;
    }
    newFrame->setBackgroundColor(KWOIPalette::backgroundColour);
    model = std::make_unique<InstallerModel>();
    if (frame != nullptr)
        frame->forget();
    frame = newFrame;
    resources.platform = parent;
    // Needs the new frame and model, and has to precede showPage, which starts the Initialize
    // worker through the page pointers set here.
    setupPages(parent);
    showPage(kPageInitialize);
    return true;
}

void OfflineInstallerUI::setupPages(KitPlatformView* parent)
{
    resources.pageRect = CRect(std::min(rect_.left, rect_.right), std::min(rect_.top, rect_.bottom),
                               std::max(rect_.left, rect_.right), std::max(rect_.top, rect_.bottom));
    auto add = [this](auto* page) {
        page->buildPage();
        page->resultCallback = &OfflineInstallerUI::forwardPageResult;
        page->callbackOwner = this;
        page->model = model.get();
        frame->addView(page);
        return page;
    };
    const CRect& r = resources.pageRect;
    initializePage = add(new KWOIPageInitialize(r, kPageInitialize, &resources, parent));
    welcomePage = add(new KWOIPageWelcome(r, kPageWelcome, &resources, parent));
    eulaPage = add(new KWOIPageEula(r, kPageEula, &resources, parent));
    vstPathPage = add(new KWOIPageVSTPath(r, kPageVSTPath, &resources, parent));
    selectionPage = add(new KWOIPageSelection(r, kPageSelection, &resources, parent));
    installPage = add(new KWOIPageInstall(r, kPageInstall, &resources, parent));
    finishPage = add(new KWOIPageFinish(r, kPageFinish, &resources, parent));

    for (KWOIWorkerPage* page : workerPages())
    {
        page->state.bundlePath = setup.bundlePath;
        page->state.context = setup.context;
    }
    finishPage->initializeRun = &initializePage->state;
    finishPage->installRun = &installPage->state;
}

// Starts the worker of a worker page on its first showing; startWorker ignores later calls. Each
// page is told whether it is the one, so an index that names no page hides them all.
void OfflineInstallerUI::showPage(int32_t index)
{
    if (index == kPageInitialize)
        initializePage->startWorker();
    initializePage->setVisible(index == kPageInitialize);
    selectionPage->setPageVisible(index == kPageSelection, nullptr);
    if (index == kPageInstall)
        installPage->startWorker();
    installPage->setVisible(index == kPageInstall);
    finishPage->setPageVisible(index == kPageFinish, nullptr);
    welcomePage->setPageVisible(index == kPageWelcome, nullptr);
    eulaPage->setPageVisible(index == kPageEula, nullptr);
    vstPathPage->setPageVisible(index == kPageVSTPath, nullptr);
    currentPage = index;
    host.pageShown(index);
}

// Pages keep a plain function and an untyped owner. The owner must be the OfflineInstallerUI
// pointer itself, as setupPages stores it; a pointer to one of its bases would make this cast
// wrong.
void OfflineInstallerUI::forwardPageResult(void* owner, const int32_t& pageIndex, const int32_t& result)
{
    if (owner != nullptr)
        static_cast<OfflineInstallerUI*>(owner)->NotifyPageResult(pageIndex, result);
}

void OfflineInstallerUI::NotifyPageResult(const int32_t& pageIndex, const int32_t& result)
{
    auto show = [this](int32_t index) { showPage(index); };
    auto quit = [this] { host.quit(); };
    switch (pageIndex)
    {
    case kPageInitialize:
        if (result == KWOIWorkerPage::workDone)
            show(kPageWelcome);
        else if (result == KWOIWorkerPage::workFailed)
            show(kPageFinish);
        break;
    case kPageWelcome:
        if (result == KWOIPageWelcome::next)
            show(kPageEula);
        else if (result == KWOIPageWelcome::cancel)
            quit();
        break;
    case kPageEula:
        if (result == KWOIPageEula::accept)
            show(kPageSelection);
        else if (result == KWOIPageEula::decline)
            quit();
        break;
    case kPageSelection:
        if (result == KWOIPageSelection::install)
            show(kPageInstall);
        else if (result == KWOIPageSelection::chooseFolder)
            show(kPageVSTPath);
        else if (result == KWOIPageSelection::cancel)
            quit();
        break;
    case kPageVSTPath:
        if (result == KWOIPageVSTPath::next)
            show(kPageInstall);
        else if (result == KWOIPageVSTPath::cancel)
            quit();
        else if (result == KWOIPageVSTPath::back)
            show(kPageSelection);
        break;
    case kPageInstall:
        if (result == KWOIWorkerPage::workDone || result == KWOIWorkerPage::workFailed)
            show(kPageFinish);
        break;
    case kPageFinish:
        if (result == KWOIPageFinish::finish)
            quit();
        break;
    default:
        break;
    }
}

void OfflineInstallerUI::idle()
{
    const uint32_t now = host.ticks();
    if (static_cast<uint32_t>(now - lastIdleTicks) > idleInterval && frame != nullptr && !finishing)
    {
        lastIdleTicks = now;
        if (currentPage == kPageInitialize)
        {
            const int32_t status = initializePage->state.status.load(std::memory_order_acquire);
            if (status != initializePage->lastStatus)
            {
                initializePage->lastStatus = status;
                if (status == KWWorkerState::error)
                    NotifyPageResult(kPageInitialize, KWOIWorkerPage::workFailed);
                else if (status == KWWorkerState::done)
                    NotifyPageResult(kPageInitialize, KWOIWorkerPage::workDone);
            }
        }
        else if (currentPage == kPageInstall)
        {
            const int32_t status = installPage->state.status.load(std::memory_order_acquire);
            const int32_t percent = installPage->state.percent.load(std::memory_order_relaxed);
            const int32_t last = installPage->lastStatus;
            if (last == KWWorkerState::error)
                NotifyPageResult(kPageInstall, KWOIWorkerPage::workFailed);
            else if (last == KWWorkerState::done)
                NotifyPageResult(kPageInstall, KWOIWorkerPage::workDone);
            else
            {
                installPage->progressLabel->setText("Installing...  (" + std::to_string(percent) + " %)");
                installPage->showPercent(percent);
            }
            if (status != last)
            {
                installPage->lastStatus = status;
                if (status == KWWorkerState::done)
                {
                    installPage->progressLabel->setText("Installing...  (100 %)");
                    installPage->showPercent(100);
                }
            }
        }
    }
    PluginGUIEditor::idle();
}

// Without pages, before open and after close, the answer is false.
bool OfflineInstallerUI::isInstalling() const { return installPage != nullptr && installPage->isWorkerRunning(); }

std::array<KWOIWorkerPage*, 2> OfflineInstallerUI::workerPages() const { return {initializePage, installPage}; }

void OfflineInstallerUI::beginFinishing()
{
    finishing = true;
    for (KWOIWorkerPage* page : workerPages())
        if (page != nullptr)
            page->requestStop();
}

bool OfflineInstallerUI::workersEnded() const
{
    for (const KWOIWorkerPage* page : workerPages())
        if (page != nullptr && page->isWorkerRunning())
            return false;
    return true;
}

KWOIPageBase* OfflineInstallerUI::getPage(int32_t index) const
{
    switch (index)
    {
    case kPageInitialize: return initializePage;
    case kPageEula: return eulaPage;
    case kPageSelection: return selectionPage;
    case kPageVSTPath: return vstPathPage;
    case kPageInstall: return installPage;
    case kPageFinish: return finishPage;
    case kPageWelcome: return welcomePage;
    default: return nullptr;
    }
}

// The destructor calls this again after an explicit close; the null pointers then make it skip the
// workers and the frame.
void OfflineInstallerUI::close()
{
    // Pages share their run states with the workers: the workers end first.
    if (installPage != nullptr)
        installPage->stopWorker();
    if (initializePage != nullptr)
        initializePage->stopWorker();
    if (frame != nullptr)
    {
        CFrame* released = frame;
        // Cleared before the release, so an idle call made while the frame closes finds null and
        // polls no page.
        frame = nullptr;
        released->close();
        released->forget();
    }
    // The pages are views of the released frame, so these pointers must not outlive it; getPage
    // then answers null.
    initializePage = nullptr;
    selectionPage = nullptr;
    installPage = nullptr;
    finishPage = nullptr;
    welcomePage = nullptr;
    eulaPage = nullptr;
    vstPathPage = nullptr;
    resources.platform = nullptr;
    PluginGUIEditor::close();
}
