/*
 * Drives the installer's wizard from outside, with mouse and key input sent by xdotool and the
 * page reports of the child process as the sign that a step took effect. A launch waits for the
 * first report and then looks up the window, whose id the clicks and the close request need. The
 * walking helpers build on that, so they come after a launch. A failed ASSERT leaves only the
 * helper it stands in, which is why callers wrap helpers in ASSERT_NO_FATAL_FAILURE.
 */
#include "InstallerWindowTest.h"

#include "../package/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

void InstallerWindowTest::SetUp()
{
    // The skip returns from SetUp at once, so no X server is started then.
    if (!fs::exists(stagedApp + programInside))
        GTEST_SKIP() << "the staged installer is not built: " << stagedApp;
    ASSERT_TRUE(xvfb.start(TAVRO_XVFB)) << xvfb.error;
}

void InstallerWindowTest::launch(const std::string& app, const std::vector<std::string>& arguments)
{
    launchThrough(app + programInside, arguments);
}

void InstallerWindowTest::launchThrough(const std::string& program, const std::vector<std::string>& arguments)
{
    ASSERT_TRUE(installer.start(program, arguments));
    ASSERT_TRUE(installer.waitForPage(initialize)) << installer.errorOutput();
    findWindow();
}

void InstallerWindowTest::findWindow()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string found;
    while (found.empty() && std::chrono::steady_clock::now() < end)
    {
        // runProgram replaces found on each try, and it stays empty until a title matches.
        runProgram({"xdotool", "search", "--name", "^Ostrevan Installer$"}, &found);
        if (found.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(found.empty()) << "no installer window; " << installer.errorOutput();
    // The search prints one id per line; of "123\n456\n" the first, "123", is kept.
    window = found.substr(0, found.find('\n'));
}

void InstallerWindowTest::click(int x, int y)
{
    ASSERT_EQ(runProgram({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"}),
              0);
}

void InstallerWindowTest::clickAndExpect(int x, int y, int page)
{
    click(x, y);
    ASSERT_TRUE(installer.waitForPage(page)) << "page " << page << " not shown; " << installer.errorOutput();
}

void InstallerWindowTest::keys(const std::vector<std::string>& names)
{
    std::vector<std::string> argv{"xdotool", "key", "--delay", "5"};
    argv.insert(argv.end(), names.begin(), names.end());
    ASSERT_EQ(runProgram(argv), 0);
}

void InstallerWindowTest::typeText(const std::string& text)
{
    // No window is named, so the text goes to whatever has the input focus.
    ASSERT_EQ(runProgram({"xdotool", "type", "--delay", "5", text}), 0);
}

void InstallerWindowTest::closeWindow() { ASSERT_TRUE(sendCloseRequest(std::stoul(window))); }

void InstallerWindowTest::walkToSelection()
{
    ASSERT_TRUE(installer.waitForPage(welcome)) << installer.errorOutput();
    clickAndExpect(slotX[1], buttonY, licence);
    // Takes the pointer off the button and into the page before the keys are sent.
    ASSERT_EQ(runProgram({"xdotool", "mousemove", "--window", window, "300", "200"}), 0);
    keys({"Next", "End", "Home"});
    clickAndExpect(slotX[1], buttonY, selection);
}

void InstallerWindowTest::installAsOffered()
{
    ASSERT_NO_FATAL_FAILURE(walkToSelection());
    ASSERT_NO_FATAL_FAILURE(clickAndExpect(slotX[1], buttonY, install));
    // No click leads here: the finish page follows the install page by itself, within
    // waitForPage's default timeout.
    ASSERT_TRUE(installer.waitForPage(finish)) << installer.errorOutput();
    click(slotX[1], buttonY); // Finish
    ASSERT_EQ(installer.waitForExit(), 0) << installer.errorOutput();
}

// A missing folder gives an empty map instead of an exception. The keys are relative, so two trees
// in different places compare equal when their files do.
std::map<std::string, std::vector<unsigned char>> InstallerWindowTest::filesBelow(const std::string& folder)
{
    std::map<std::string, std::vector<unsigned char>> files;
    if (!fs::exists(folder))
        return files;
    // is_regular_file follows links, so links have to be ruled out first.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_symlink() && entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = readBytes(entry.path().string());
    return files;
}
