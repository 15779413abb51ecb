#pragma once

#include "InstallerProcess.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The application folder the build stages, and its program inside it.
inline const std::string stagedApp = TAVRO_STAGED_INSTALLER;
inline const std::string programInside = "/Contents/MacOS/QDInstallationManager";

// The staged installer driven as a user drives it: an Xvfb of its own per test, synthesized
// mouse and key input through xdotool on the wizard's window, the pages it reports followed.
class InstallerWindowTest : public ::testing::Test
{
protected:
    // Frame positions of the wizard's buttons.
    static constexpr int slotX[3] = {543, 433, 323};
    static constexpr int buttonY = 358;

    enum Page
    {
        initialize = 0,
        licence = 1,
        selection = 2,
        vstFolder = 3,
        install = 5,
        finish = 6,
        welcome = 7,
    };

    // Skips the test when the staged installer is not built; starts the X server.
    void SetUp() override;

    // Starts the application's program with the arguments and finds its window.
    void launch(const std::string& app, const std::vector<std::string>& arguments);
    // The same for a program that starts the installer (as another user, say).
    void launchThrough(const std::string& program, const std::vector<std::string>& arguments);
    // The installer's window is there once xdotool finds it by its title.
    void findWindow();
    void click(int x, int y);
    void clickAndExpect(int x, int y, int page);
    void keys(const std::vector<std::string>& names);
    void typeText(const std::string& text);
    void closeWindow();
    // Welcome → licence (scrolled with the keyboard) → Accept → Selection.
    void walkToSelection();
    // The whole wizard with the components as the selection page offers them: Install, then
    // Finish once the install has ended, and the program's exit.
    void installAsOffered();

    // Every regular file below the folder, by relative path.
    static std::map<std::string, std::vector<unsigned char>> filesBelow(const std::string& folder);

    XvfbServer xvfb;
    InstallerProcess installer;
    std::string window;
};
