#include "WizardFixture.h"

#include "CKWWICheckboxOnOffButton.h"
#include "CKWWIKickButton.h"
#include "CKWWILinkButton.h"
#include "CKWWIScrollView.h"
#include "CTextEdit.h"
#include "KWOIPageEula.h"
#include "KWOIPageFinish.h"
#include "KWOIPageInitialize.h"
#include "KWOIPageInstall.h"
#include "KWOIPageSelection.h"
#include "KWOIPageVSTPath.h"
#include "KWOIPalette.h"
#include "KWOIVSTFolder.h"
#include "KWOIWorkerPage.h"
#include "KWThread.h"
#include "KWUrlOpener.h"
#include "KWWIDataHelper.h"

#include <algorithm>
#include <atomic>

namespace
{
using namespace WizardGeometry;

const std::string licence = "Terms.\n"
                            "    https://ostrevan.example/legal/licence.html\n"
                            "Also at www.ostrevan.example/legal/terms.html today.\n"
                            "Last line.";

class WizardTest : public WizardFixture
{
protected:
    void SetUp() override
    {
        writeLicence(licence);
        // Tests refer to these packages by position: 0 is the AU, 1 the custom data, 2 the VST3.
        // None has kind 3, so Selection leads straight to Install.
        writeBundle({pluginPackage(1, 0, "Tavro.component", "au"), pluginPackage(7, 0, "TavroData", "custom"),
                     pluginPackage(4, 0, "Tavro.vst3", "vst3")});
        open();
    }

    std::vector<bool> visiblePages() const
    {
        std::vector<bool> shown;
        // Index 4 is left out, as it has no page to ask; that leaves seven entries.
        for (int32_t i : {0, 1, 2, 3, 5, 6, 7})
            shown.push_back(ui->getPage(i)->isVisible());
        return shown;
    }
};

TEST_F(WizardTest, WalksFromWelcomeToFinishAndInstallsTheChosenPackages)
{
    goToSelection();
    // Leave the AU package out.
    click(checkBox(0));
    click(slot(1));
    ASSERT_EQ(ui->getCurrentPage(), kPageInstall);
    ASSERT_TRUE(reachPage(kPageFinish));
    // Initialise, Welcome, licence, Selection, Install, Finish, in that order. The VST folder
    // page, 3, is missing because no package needs it.
    EXPECT_EQ(host.pages, (std::vector<int32_t>{0, 7, 1, 2, 5, 6}));

    const std::string root = temp / "root";
    EXPECT_EQ(readText(root + "/tmp/TavroData/payload.bin"), "custom");
    EXPECT_EQ(readText(root + "/" + KWWIDataHelper::getRootPath(4, 0, "") + "/Tavro.vst3/payload.bin"), "vst3");
    // Not even the parent folder of the AU package was made below the install root.
    EXPECT_EQ(modeOf(root + "/" + KWWIDataHelper::getRootPath(1, 0, "")), -1);

    auto* finish = static_cast<KWOIPageFinish*>(ui->getPage(kPageFinish));
    EXPECT_EQ(finish->lines[2]->getText(), "Setup has finished installing Tavro");
    click(slot(1));
    EXPECT_EQ(host.quits, 1);
}

TEST_F(WizardTest, EachButtonLeadsToItsPageOrEndsTheWizard)
{
    // Clicks on the button slots (0 rightmost) from the Welcome page of a fresh wizard, and the
    // pages it shows. The folder page's buttons are VSTPathTest's.
    struct Path
    {
        const char* what;
        std::vector<int> slots;
        std::vector<int32_t> pages;
        bool ends;
    };
    const Path paths[] = {
        {"Cancel on Welcome", {0}, {kPageInitialize, kPageWelcome}, true},
        {"Next, then Decline", {1, 0}, {kPageInitialize, kPageWelcome, kPageEula}, true},
        {"Next, Accept, then Cancel", {1, 1, 0}, {kPageInitialize, kPageWelcome, kPageEula, kPageSelection}, true},
        {"Next, Accept, Install", {1, 1, 1},
         {kPageInitialize, kPageWelcome, kPageEula, kPageSelection, kPageInstall}, false},
    };
    for (const Path& p : paths)
    {
        SCOPED_TRACE(p.what);
        ui->close();
        ui.reset();
        host.pages.clear();
        host.quits = 0;
        open();
        ASSERT_TRUE(reachPage(kPageWelcome));
        for (const int s : p.slots)
            click(slot(s));
        EXPECT_EQ(host.pages, p.pages);
        EXPECT_EQ(host.quits, p.ends ? 1 : 0);
    }
    // The install ends on the Finish page, whose button ends the wizard.
    ASSERT_TRUE(reachPage(kPageFinish));
    click(slot(1));
    EXPECT_EQ(host.quits, 1);
}

TEST_F(WizardTest, UnlistedResultsChangeNothingAndPageFourHidesEveryPage)
{
    ASSERT_TRUE(reachPage(kPageWelcome));
    for (const auto& [page, result] : std::vector<std::pair<int32_t, int32_t>>{{7, 3}, {4, 0}, {1, 2}, {6, 1}, {9, 0}})
        ui->NotifyPageResult(page, result);
    EXPECT_EQ(ui->getCurrentPage(), kPageWelcome);
    EXPECT_EQ(host.quits, 0);
    ui->showPage(4);
    EXPECT_EQ(visiblePages(), std::vector<bool>(7, false));
}

TEST_F(WizardTest, IdleWorksOnlyAfterTheGate)
{
    // The worker must have ended before lastStatus is set back below; the next idle that passes
    // the gate then sees a change of status and leaves the page.
    ASSERT_TRUE(idleUntil([this] {
        return ui->getInitializePage()->state.status.load() != KWWorkerState::running;
    }));
    ui->showPage(kPageInitialize);
    ui->getInitializePage()->lastStatus = KWWorkerState::running;
    const uint32_t last = ui->getLastIdleTicks();
    // The gap must be greater than the interval, not equal to it: after a last run at 100000,
    // 100160 does nothing and 100161 works.
    host.now = last + OfflineInstallerUI::idleInterval; // 160 ms: not yet
    ui->idle();
    EXPECT_EQ(ui->getCurrentPage(), kPageInitialize);
    host.now = last + OfflineInstallerUI::idleInterval + 1;
    ui->idle();
    EXPECT_EQ(ui->getCurrentPage(), kPageWelcome);
    EXPECT_EQ(ui->getLastIdleTicks(), host.now);
    // The clock's wrap does not stop the gate.
    ui->showPage(kPageInitialize);
    ui->getInitializePage()->lastStatus = KWWorkerState::running;
    // The sum wraps around 32 bits: a last run at 100000 gives a clock of 99744. Unsigned
    // subtraction still yields the large gap, while comparing the two times directly would block
    // idle.
    host.now = ui->getLastIdleTicks() + 0xFFFFFF00u;
    ui->idle();
    EXPECT_EQ(ui->getCurrentPage(), kPageWelcome);
}

TEST_F(WizardTest, ButtonsActOnThePressOnly)
{
    ASSERT_TRUE(reachPage(kPageWelcome));
    // Pressed on Next, released outside: the release's notification does nothing.
    const CPoint next = slot(1);
    // The point 20, 20 lies left of the panel, so the release happens away from the button.
    input->press(next.x, next.y);
    input->move(20, 20, CButtonState::kLButton);
    input->release(20, 20);
    EXPECT_EQ(ui->getCurrentPage(), kPageWelcome);
    // A click shows the licence page once, although the button tells twice.
    click(next);
    EXPECT_EQ(host.pages, (std::vector<int32_t>{0, 7, 1}));

    click(slot(1));
    ASSERT_EQ(ui->getCurrentPage(), kPageSelection);
    auto* selection = static_cast<KWOIPageSelection*>(ui->getPage(kPageSelection));
    // Install's second notification (value 0) may come while the worker reads the list: it
    // neither writes the marks nor reports.
    CControl release(CRect(), nullptr, 0);
    // The mark is set against its box on purpose. If the notification copied the boxes to the
    // model, it would turn true again.
    ui->getModel()->packages[2].selected = false; // box 2 is checked
    selection->valueChanged(&release);
    EXPECT_FALSE(ui->getModel()->packages[2].selected);
    EXPECT_EQ(ui->getCurrentPage(), kPageSelection);
}

TEST_F(WizardTest, SelectionMarksAndCheckBoxLook)
{
    goToSelection();
    auto* selection = static_cast<KWOIPageSelection*>(ui->getPage(kPageSelection));
    // The list has one entry for each package, so positions match the model's; a package without a
    // box holds a null.
    ASSERT_EQ(selection->checkBoxes.size(), 3u);
    // Custom data has no box and is always installed; the others start checked, 18 apart.
    EXPECT_EQ(selection->checkBoxes[1], nullptr);
    EXPECT_TRUE(ui->getModel()->packages[1].selected);
    CKWWICheckboxOnOffButton* au = selection->checkBoxes[0];
    CKWWICheckboxOnOffButton* vst3 = selection->checkBoxes[2];
    EXPECT_EQ(au->getViewSize(), CRect(36, 81, 436, 95));
    // 81 + 18: the custom data package takes up no row, so the VST3 box follows right below the AU
    // box.
    EXPECT_EQ(vst3->getViewSize().top, 99);
    EXPECT_EQ(au->getLabel()->getText(), "Tavro AU (MacOS)");
    EXPECT_EQ(au->getLabel()->getViewSize().left, 66);
    EXPECT_EQ(au->getCheckImage()->getViewSize(), CRect(41, 82, 53, 94));
    EXPECT_EQ(au->getValue(), 1.0f);
    // The image holds two looks, each 12 high, one above the other; an offset of 12 shows the
    // checked one and 0 the unchecked one.
    EXPECT_EQ(au->getCheckImage()->getBackgroundOffset(), CPoint(0, 12));

    // A click on the box image reaches the row and unchecks it.
    const CRect box = au->getCheckImage()->getViewSize();
    // View sizes are relative to the page, so the panel's corner is added to get a frame position.
    input->click(panelLeft + box.left + 3, panelTop + box.top + 3);
    EXPECT_EQ(au->getValue(), 0.0f);
    EXPECT_EQ(au->getCheckImage()->getBackgroundOffset(), CPoint(0, 0));
    EXPECT_EQ(au->normalFontColour, KWOIPalette::textColour);
    // Hovering and leaving a checked row gives its checked colour back, not white.
    const CPoint row = checkBox(2);
    input->move(row.x, row.y);
    EXPECT_EQ(vst3->getLabel()->getFontColor(), KWOIPalette::highlightColour);
    input->move(20, 20);
    EXPECT_EQ(vst3->getLabel()->getFontColor(), KWOIPalette::highlightColour);

    // Leaving the page carries the boxes into the model's marks.
    click(slot(1));
    EXPECT_FALSE(ui->getModel()->packages[0].selected);
    EXPECT_TRUE(ui->getModel()->packages[2].selected);
}

TEST_F(WizardTest, LicenceTextLinksAndButtons)
{
    ASSERT_TRUE(reachPage(kPageWelcome));
    click(slot(1));
    auto* eula = static_cast<KWOIPageEula*>(ui->getPage(kPageEula));
    ASSERT_NE(eula->scrollView, nullptr);
    EXPECT_EQ(eula->scrollView->getContainerSize().getHeight(), 3 * 15 + 46);
    ASSERT_EQ(eula->linkButtons.size(), 2u);
    CKWWILinkButton* link = eula->linkButtons[0];
    const std::string url = "https://ostrevan.example/legal/licence.html";
    EXPECT_EQ(link->getURL(), url);
    EXPECT_DOUBLE_EQ(link->getViewSize().left, 6 + 4 * 5.5);
    EXPECT_DOUBLE_EQ(link->getViewSize().right, 6 + (4 + url.size()) * 5.5);
    EXPECT_EQ(link->getViewSize().top, 6 + 15);

    // One click on the link opens it once and keeps the page.
    const CPoint at(panelLeft + 10 + 40, panelTop + 80 + 21 + 5);
    click(at);
    EXPECT_EQ(host.opened, std::vector<std::string>{url});
    EXPECT_EQ(ui->getCurrentPage(), kPageEula);

    // A link written without its scheme opens as https, which the opener takes.
    CKWWILinkButton* bare = eula->linkButtons[1];
    EXPECT_EQ(bare->getLabel()->getText(), "www.ostrevan.example/legal/terms.html");
    EXPECT_DOUBLE_EQ(bare->getViewSize().left, 6 + 8 * 5.5);
    click(CPoint(panelLeft + 10 + bare->getViewSize().left + 20, panelTop + 80 + bare->getViewSize().top + 5));
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened[1], "https://www.ostrevan.example/legal/terms.html");
    EXPECT_TRUE(KWUrlOpener::isOpenableURL(host.opened[1]));

    click(slot(0)); // Decline
    EXPECT_EQ(host.quits, 1);
    click(slot(1)); // Accept
    EXPECT_EQ(ui->getCurrentPage(), kPageSelection);
}

TEST_F(WizardTest, FinishingDuringAnInstallStopsTheWorkerAndSaysSoUntilItHasEnded)
{
    ui->close();
    ui.reset();
    // A package whose pre-install script takes a while, with files behind it.
    KWPackageWriter writer;
    writer.kind = 7;
    writer.addScript(false, "slow.sh", "touch \"$3/started\"\nsleep 0.4\n");
    writer.addDirectory("SlowData");
    for (int i = 0; i < 20; ++i)
        writer.addFile("SlowData/file" + std::to_string(i), bytesOf("x"));
    writeBundle({pluginPackage(1, 0, "Tavro.component", "au"), packageBytes(writer)});
    open();
    goToSelection();
    click(slot(1));
    ASSERT_EQ(ui->getCurrentPage(), kPageInstall);
    ASSERT_TRUE(idleUntil([this] { return modeOf(temp / "home/started") != -1; }));
    ASSERT_TRUE(ui->isInstalling());
    EXPECT_FALSE(ui->workersEnded());

    // The window was closed: the wizard asks the worker to stop and returns at once.
    ui->beginFinishing();
    auto* install = static_cast<KWOIPageInstall*>(ui->getPage(kPageInstall));
    EXPECT_TRUE(install->state.stopRequested.load());
    EXPECT_EQ(install->progressLabel->getText(), "Finishing...");
    // It goes on idling (and drawing) with that text, and shows no other page, until the worker ends.
    ASSERT_TRUE(idleUntil([this] { return ui->workersEnded(); }));
    EXPECT_EQ(install->progressLabel->getText(), "Finishing...");
    for (int i = 0; i < 3; ++i)
    {
        host.now += 200;
        ui->idle();
    }
    EXPECT_EQ(ui->getCurrentPage(), kPageInstall);
    EXPECT_EQ(host.pages.back(), kPageInstall);

    ui->close(); // returns at once: the worker has ended
    EXPECT_EQ(readText(temp / ("root" + KWWIDataHelper::getRootPath(1, 0, "") + "/Tavro.component/payload.bin")), "au");
    EXPECT_EQ(modeOf(temp / "root/tmp/SlowData/file0"), -1);
    ui.reset();
}

TEST_F(WizardTest, FinishingWithNoWorkerRunningEndsAtOnce)
{
    ASSERT_TRUE(reachPage(kPageWelcome));
    ui->beginFinishing();
    EXPECT_TRUE(ui->isFinishing());
    EXPECT_TRUE(ui->workersEnded());
}

// A worker page whose worker runs until it is asked to stop (or 10 s pass).
class StoppableWorkerPage : public KWOIWorkerPage
{
public:
    using KWOIWorkerPage::KWOIWorkerPage;
    void buildPage() override {}

    std::atomic<bool> sawStop{false};

protected:
    std::unique_ptr<KWThread> launch() override
    {
        return std::make_unique<KWThread>(
            [](void* argument) -> void* {
                auto* page = static_cast<StoppableWorkerPage*>(argument);
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!page->state.stopRequested.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                page->sawStop = page->state.stopRequested.load();
                page->state.status.store(KWWorkerState::done, std::memory_order_release);
                return nullptr;
            },
            this);
    }
};

TEST(WorkerPage, AskingToStopReturnsAtOnceAndThePageIsNeverDestroyedUnderARunningWorker)
{
    OfflineInstallerResources resources;
    InstallerModel model;
    bool sawStop = false;
    {
        auto* page = new StoppableWorkerPage(CRect(0, 0, 600, 386), kPageInstall, &resources, nullptr);
        page->model = &model;
        page->startWorker();
        ASSERT_TRUE(page->isWorkerRunning());
        page->requestStop();
        // The worker sees the request on its own time; the page does not wait for it here.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (page->isWorkerRunning() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(page->isWorkerRunning());
        sawStop = page->sawStop;
        page->forget();
    }
    EXPECT_TRUE(sawStop);

    // Destroyed while its worker runs: the page asks it to stop and waits for it first (the
    // worker would run on for 10 s otherwise).
    auto* page = new StoppableWorkerPage(CRect(0, 0, 600, 386), kPageInstall, &resources, nullptr);
    page->model = &model;
    page->startWorker();
    ASSERT_TRUE(page->isWorkerRunning());
    const auto before = std::chrono::steady_clock::now();
    page->forget();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}
} // namespace
