// The staged installer driven as a user drives it: its own Xvfb, synthesized mouse and key
// input through xdotool, and the files it installs compared byte for byte.

#include "InstallerWindowTest.h"

#include "../package/TempFolder.h"

#include "KWBundleWriter.h"
#include "KWPackageWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class InstallerE2ETest : public InstallerWindowTest
{
protected:
    void SetUp() override
    {
        InstallerWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::create_directories(temp / "root");
        fs::create_directories(temp / "home");
    }

    // The bundle of the packages, in their order.
    static ::testing::AssertionResult buildBundle(std::initializer_list<KWPackageWriter*> packages,
                                                  std::vector<unsigned char>& bundle)
    {
        // Returns a result instead of asserting, so that the caller's ASSERT_TRUE ends the test
        // itself; a fatal assertion inside a helper would only leave the helper.
        KWBundleWriter writer;
        for (KWPackageWriter* p : packages)
        {
            std::vector<unsigned char> bytes;
            if (!p->build(bytes))
                return ::testing::AssertionFailure() << p->error();
            writer.addPackage(bytes);
        }
        if (!writer.build(bundle))
            return ::testing::AssertionFailure() << "the bundle does not build";
        return ::testing::AssertionSuccess();
    }

    // A copy of the staged application whose bundle is the given bytes.
    std::string stageWith(const std::vector<unsigned char>& bundle)
    {
        const std::string app = temp / "app/Tavro Installer";
        fs::create_directories(app);
        // Copies the contents of the staged folder into the new one, so replacing the bundle
        // afterwards leaves the staged application as it was.
        fs::copy(stagedApp, app, fs::copy_options::recursive);
        writeBytes(app + "/Contents/Resources/QDData.qdbundle", bundle);
        return app;
    }

    void launch(const std::string& app = stagedApp)
    {
        InstallerWindowTest::launch(app, {"--install-root", temp / "root", "--user", "tester", "--home", temp / "home",
                                          "--report-pages"});
    }

    std::string vst3Folder() const { return temp / "root/usr/local/lib/vst3/Tavro.vst3"; }

    TempFolder temp;
};

TEST_F(InstallerE2ETest, InstallsThePlugInThroughTheWholeWizard)
{
    const bool systemCopyBefore = fs::exists("/usr/local/lib/vst3/Tavro.vst3");
    launch();
    walkToSelection();
    clickAndExpect(slotX[1], buttonY, install);
    ASSERT_TRUE(installer.waitForPage(finish)) << installer.errorOutput();

    const auto built = filesBelow(TAVRO_BUILT_VST3);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(filesBelow(vst3Folder()) == built, true) << "the installed plug-in differs from the one built";
    // Nothing below the root besides the folders of the plug-in, the presets and the manual;
    // nothing in the home, since "tester" is no user of this machine; nothing at the system's own
    // place.
    const size_t presets = filesBelow(temp / "root/usr/local/share/Ostrevan/Plugins/Tavro Presets").size();
    const size_t manual = filesBelow(temp / "root/usr/local/share/doc/Ostrevan/drosvel audio tavro").size();
    EXPECT_GT(presets, 0u);
    EXPECT_EQ(manual, 1u);
    EXPECT_EQ(filesBelow(temp / "root").size(), built.size() + presets + manual);
    EXPECT_TRUE(fs::is_empty(temp / "home"));
    EXPECT_EQ(fs::exists("/usr/local/lib/vst3/Tavro.vst3"), systemCopyBefore);

    click(slotX[1], buttonY); // Finish
    EXPECT_EQ(installer.waitForExit(), 0);
    EXPECT_EQ(installer.pages(), (std::vector<int>{initialize, welcome, licence, selection, install, finish}));
}

TEST_F(InstallerE2ETest, CorruptBundleShowsTheErrorPage)
{
    std::vector<unsigned char> bundle = readBytes(stagedApp + "/Contents/Resources/QDData.qdbundle");
    ASSERT_GT(bundle.size(), 1000u);
    // XOR with a nonzero value is certain to change the byte; the size check above keeps the index
    // in range.
    bundle[bundle.size() / 2] ^= 0x5A;
    launch(stageWith(bundle));
    ASSERT_TRUE(installer.waitForPage(finish)) << installer.errorOutput();
    // The installer goes straight from initialize to finish, without offering welcome or any
    // choice.
    EXPECT_EQ(installer.pages(), (std::vector<int>{initialize, finish}));
    click(slotX[1], buttonY);
    EXPECT_EQ(installer.waitForExit(), 0);
    EXPECT_TRUE(filesBelow(temp / "root").empty());
}

TEST_F(InstallerE2ETest, ClosingTheWindowMidInstallLeavesNoHalfWrittenFile)
{
    // The plug-in, then a package that stops in its pre-install script until the window closes.
    KWPackageWriter plugin;
    plugin.kind = 4;
    ASSERT_TRUE(plugin.addTree(TAVRO_BUILT_VST3, "Tavro.vst3")) << plugin.error();
    KWPackageWriter slow;
    slow.kind = 7;
    // The script leaves a file in the home folder as a sign that it is running, then sleeps for a
    // second, which gives the test time to close the window before this package's files are
    // written.
    slow.addScript(false, "wait.sh", "touch \"$3/started\"\nsleep 1\n");
    slow.addDirectory("TavroLate");
    for (int i = 0; i < 8; ++i)
        slow.addFile("TavroLate/part" + std::to_string(i), std::vector<unsigned char>(100000, static_cast<unsigned char>(i)));
    std::vector<unsigned char> bundle;
    ASSERT_TRUE(buildBundle({&plugin, &slow}, bundle));

    launch(stageWith(bundle));
    walkToSelection();
    clickAndExpect(slotX[1], buttonY, install);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(temp / "home/started") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Tells a script that did not start within 30 seconds from a sign that was found.
    ASSERT_TRUE(fs::exists(temp / "home/started"));
    closeWindow();
    EXPECT_EQ(installer.waitForExit(), 0) << installer.errorOutput();

    // The package before the close is whole; of the one it interrupted, nothing is there, and no
    // file below the root is a part of one.
    EXPECT_TRUE(filesBelow(vst3Folder()) == filesBelow(TAVRO_BUILT_VST3));
    EXPECT_FALSE(fs::exists(temp / "root/tmp/TavroLate/part0"));
    EXPECT_EQ(filesBelow(temp / "root").size(), filesBelow(TAVRO_BUILT_VST3).size());
}

TEST_F(InstallerE2ETest, TypedVSTFolderReceivesTheVST2Package)
{
    KWPackageWriter vst2;
    vst2.kind = 3;
    vst2.platform = 2;
    vst2.addDirectory("Tavro");
    vst2.addFile("Tavro/Tavro.so", std::vector<unsigned char>(5000, 0x7F));
    std::vector<unsigned char> bundle;
    ASSERT_TRUE(buildBundle({&vst2}, bundle));

    launch(stageWith(bundle));
    walkToSelection();
    // The same button led straight to install with the staged bundle; with this VST2 package the
    // folder page comes in between.
    clickAndExpect(slotX[1], buttonY, vstFolder);
    click(146 + 200, 6 + 175); // into the folder field
    // Clears the field first, so the typed path replaces its text instead of adding to it.
    keys({"ctrl+a", "BackSpace"});
    typeText("/opt/my vst");
    keys({"Return"});
    clickAndExpect(slotX[1], buttonY, install);
    ASSERT_TRUE(installer.waitForPage(finish)) << installer.errorOutput();
    // The typed absolute path lands below the install root, and its space survives: /opt/my vst
    // becomes root/opt/my vst.
    EXPECT_EQ(readBytes(temp / "root/opt/my vst/Tavro/Tavro.so"), std::vector<unsigned char>(5000, 0x7F));
    click(slotX[1], buttonY);
    EXPECT_EQ(installer.waitForExit(), 0);
}

// How the wizard is told to end while a package script hangs.
enum class Ending
{
    closeButton,
    terminate,
    interrupt,
    hangUp,
};

const char* endingName(Ending ending)
{
    const char* names[] = {"CloseButton", "Terminate", "Interrupt", "HangUp"};
    return names[static_cast<int>(ending)];
}
std::string caseName(const ::testing::TestParamInfo<Ending>& info) { return endingName(info.param); }
void PrintTo(Ending ending, std::ostream* out) { *out << endingName(ending); }

// True once no process of that number runs (a zombie counts as ended).
bool processGone(long pid, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        const size_t close = text.rfind(')');
        if (!stat.good() || (close != std::string::npos && text.compare(close + 2, 1, "Z") == 0))
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class HangingScriptTest : public InstallerE2ETest, public ::testing::WithParamInterface<Ending>
{
};

TEST_P(HangingScriptTest, EndsTheScriptKeepsDrawingWhileFinishingAndLeavesNothingRunning)
{
    // The script ignores TERM, so only the KILL after the grace ends it: the window has to go on
    // drawing all that time. It notes its shell, its sleep and its own copy's path.
    KWPackageWriter hanging;
    hanging.kind = 7;
    hanging.addScript(false, "hang.sh",
                      "trap '' TERM\n"
                      "echo \"$0\" > \"$3/script.path\"\n"
                      "echo $$ > \"$3/sh.pid\"\n"
                      "sleep 1000 &\n"
                      "echo $! > \"$3/sleep.pid.part\"; mv \"$3/sleep.pid.part\" \"$3/sleep.pid\"\n"
                      "wait\n");
    hanging.addDirectory("TavroHung");
    hanging.addFile("TavroHung/data", std::vector<unsigned char>(1000, 7));
    std::vector<unsigned char> bundle;
    ASSERT_TRUE(buildBundle({&hanging}, bundle));

    launch(stageWith(bundle));
    walkToSelection();
    clickAndExpect(slotX[1], buttonY, install);
    const auto started = std::chrono::steady_clock::now();
    while (!fs::exists(temp / "home/sleep.pid") && std::chrono::steady_clock::now() < started + std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(temp / "home/sleep.pid"));
    const auto firstLine = [this](const char* name) {
        const std::string text = readText(temp / ("home/" + std::string(name)));
        return text.substr(0, text.find('\n'));
    };
    const long shell = std::stol(firstLine("sh.pid"));
    const long sleeper = std::stol(firstLine("sleep.pid"));
    const std::string scriptFolder = fs::path(firstLine("script.path")).parent_path();

    // The progress line, as drawn before the end was asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const unsigned long id = std::stoul(window);
    const auto statusLine = [id] { return grabWindowArea(id, 146, 6 + 160, 448, 34); };
    const auto before = statusLine();
    ASSERT_FALSE(before.empty());

    switch (GetParam())
    {
    case Ending::closeButton: closeWindow(); break;
    case Ending::terminate: ASSERT_TRUE(installer.signal(SIGTERM)); break;
    case Ending::interrupt: ASSERT_TRUE(installer.signal(SIGINT)); break;
    case Ending::hangUp: ASSERT_TRUE(installer.signal(SIGHUP)); break;
    }
    // The window draws its new line ("Finishing...") while the script is still being ended.
    bool redrawn = false;
    const auto asked = std::chrono::steady_clock::now();
    while (!redrawn && std::chrono::steady_clock::now() < asked + std::chrono::seconds(10) && !processGone(shell, {}))
    {
        const auto now = statusLine();
        redrawn = !now.empty() && now != before;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(redrawn) << "the window did not draw while finishing";

    EXPECT_EQ(installer.waitForExit(std::chrono::seconds(30)), 0) << installer.errorOutput();
    // Nothing of ours is left: not the script's shell, not its sleep, not its private copy; and
    // its package was not installed.
    EXPECT_TRUE(processGone(shell, std::chrono::seconds(5))) << "the script's shell still runs";
    EXPECT_TRUE(processGone(sleeper, std::chrono::seconds(5))) << "the script's sleep still runs";
    for (const long pid : {sleeper, shell}) // whatever a failure left is not left to the machine
        if (!processGone(pid, {}))
            kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_FALSE(fs::exists(scriptFolder)) << scriptFolder;
    EXPECT_FALSE(fs::exists(temp / "root/tmp/TavroHung/data"));
}

INSTANTIATE_TEST_SUITE_P(Endings, HangingScriptTest,
                         ::testing::Values(Ending::closeButton, Ending::terminate, Ending::interrupt, Ending::hangUp),
                         caseName);

TEST_F(InstallerE2ETest, WithoutRightsAndWithoutPkexecAMessageWindowSaysWhy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start the installer as another user";
    // A normal user, and no pkexec on the search path: what a file manager's start looks like.
    ASSERT_TRUE(installer.start("/usr/bin/env", {"PATH=/nonexistent", "/usr/bin/setpriv", "--reuid=65534",
                                                 "--regid=65534", "--clear-groups", stagedApp + programInside}));
    findWindow();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The window may be gone before xdotool sends the key's release, which xdotool then reports.
    runProgram({"xdotool", "key", "--window", window, "Return"});
    EXPECT_EQ(installer.waitForExit(), 127);
    EXPECT_NE(installer.errorOutput().find("\"pkexec\" package"), std::string::npos) << installer.errorOutput();
}

// Uses no fixture, because the fixture's SetUp would start a display server and this test needs a
// display that cannot be reached.
TEST(InstallerWithoutDisplay, SaysSoAndFails)
{
    if (!fs::exists(stagedApp + programInside))
        GTEST_SKIP() << "the staged installer is not built";
    TempFolder root;
    setenv("DISPLAY", ":65000", 1);
    InstallerProcess installer;
    ASSERT_TRUE(installer.start(stagedApp + programInside, {"--install-root", root.path()}));
    EXPECT_NE(installer.waitForExit(), 0);
    EXPECT_NE(installer.errorOutput().find("no display"), std::string::npos) << installer.errorOutput();
}
} // namespace
