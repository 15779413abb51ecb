#pragma once

#include "../kit/KitFakes.h"
#include "../package/TempFolder.h"

#include "CFrame.h"
#include "KWBundleWriter.h"
#include "KWOIPageBase.h"
#include "KWPackageWriter.h"
#include "KWWizardHost.h"
#include "OfflineInstallerUI.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The wizard's outside world for tests: a clock the test moves, and a record of quits, links
// and pages.
class FakeHost : public KWWizardHost
{
public:
    uint32_t ticks() override { return now; }
    void quit() override { ++quits; }
    bool openURL(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
    void pageShown(int32_t index) override { pages.push_back(index); }

    uint32_t now = 100000;
    int quits = 0;
    std::vector<std::string> opened;
    std::vector<int32_t> pages;
};

using Bytes = std::vector<unsigned char>;

inline Bytes packageBytes(KWPackageWriter& writer)
{
    Bytes bytes;
    EXPECT_TRUE(writer.build(bytes)) << writer.error();
    return bytes;
}

// Frame positions of the wizard's controls.
namespace WizardGeometry
{
constexpr double panelLeft = 146;
constexpr double panelTop = 6;
// The centre of a button slot (0 rightmost).
inline CPoint slot(int index) { return {panelLeft + 448 - 6 - 110 * index - 45, panelTop + 374 - 22}; }
// The centre of the k-th check box row on the Selection page.
inline CPoint checkBox(int k) { return {panelLeft + 36 + 40, panelTop + 75 + 18 * k + 13}; }
} // namespace WizardGeometry

// A wizard on a fake platform, with its resources and bundle in a temporary folder and a
// temporary install root.
class WizardFixture : public ::testing::Test
{
protected:
    WizardFixture()
    {
        ::mkdir((temp / "Resources").c_str(), 0755);
        ::mkdir((temp / "home").c_str(), 0755);
        ::mkdir((temp / "root").c_str(), 0755);
    }

    void writeLicence(const std::string& text) { writeBytes(temp / "Resources/LicenseAgreement.txt", bytesOf(text)); }

    void writeBundle(const std::vector<Bytes>& packages)
    {
        KWBundleWriter writer;
        for (const Bytes& p : packages)
            writer.addPackage(p);
        ASSERT_TRUE(writer.writeFile(temp / "Resources/QDData.qdbundle")) << writer.error();
    }

    // A package of the given kind holding one folder Tavro.<suffix> with one file.
    static Bytes pluginPackage(int kind, int platform, const std::string& folder, const std::string& content)
    {
        KWPackageWriter writer;
        writer.kind = kind;
        writer.platform = platform;
        writer.version[0] = 1;
        writer.version[1] = 2;
        writer.addDirectory(folder);
        writer.addFile(folder + "/payload.bin", bytesOf(content));
        return packageBytes(writer);
    }

    void open()
    {
        setup.resourcesFolder = temp / "Resources";
        setup.bundlePath = temp / "Resources/QDData.qdbundle";
        setup.context.installRoot = temp / "root";
        setup.context.userName = "tester";
        setup.context.homeDir = temp / "home";
        ui = std::make_unique<OfflineInstallerUI>(host, setup);
        ASSERT_TRUE(ui->open(&platform));
        input = std::make_unique<FrameInput>(FrameInput{*ui->getFrame()});
    }

    // Idle runs, each more than the gate apart, until the condition holds (at most a few seconds).
    bool idleUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            host.now += 200;
            ui->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool reachPage(int32_t page)
    {
        return idleUntil([this, page] { return ui->getCurrentPage() == page; });
    }
    void click(CPoint p) { input->click(p.x, p.y); }

    // Welcome → licence → Selection.
    void goToSelection()
    {
        ASSERT_TRUE(reachPage(kPageWelcome));
        click(WizardGeometry::slot(1));
        ASSERT_EQ(ui->getCurrentPage(), kPageEula);
        click(WizardGeometry::slot(1));
        ASSERT_EQ(ui->getCurrentPage(), kPageSelection);
    }

    void TearDown() override
    {
        if (ui)
            ui->close();
    }

    TempFolder temp;
    FakeHost host;
    FakePlatform platform;
    KWInstallerSetup setup;
    std::unique_ptr<OfflineInstallerUI> ui;
    std::unique_ptr<FrameInput> input;
};
