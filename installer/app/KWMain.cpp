/*
 * Runs the installer wizard in a window on JUCE's dispatch loop and reports start-up failures to
 * the user. kwmain works out whom the install is for, checks for a display, then builds the host,
 * the wizard and its window. A timer then steps the wizard until it is to end and its workers have
 * stopped, which ends the dispatch loop and lets the window be taken down. Objects are declared so
 * that each one outlives those that hold a reference to it.
 */
#include "KWMain.h"

#include "JuceKitView.h"
#include "KWApplicationHost.h"
#include "KWCommandLine.h"
#include "KWDisplay.h"
#include "KWMessageLoop.h"
#include "KWStartup.h"
#include "KWUrlOpener.h"
#include "KWUserIdentity.h"
#include "KWWindow.h"
#include "OfflineInstallerUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <unistd.h>

namespace
{
// One step of the wizard's loop every 20 ms. When the loop is to end (the window was closed, a
// quit or a signal came) while a worker runs, the worker is asked to stop and the window goes on
// drawing, saying that the wizard is finishing, until it has; then JUCE's dispatch loop stops.
class LoopDriver : public juce::Timer
{
public:
    LoopDriver(KWMessageLoop& messageLoop, OfflineInstallerUI& wizard) : loop(messageLoop), ui(wizard)
    {
        startTimer(KWMessageLoop::stepMilliseconds);
    }
    ~LoopDriver() override { stopTimer(); }

    void timerCallback() override
    {
        // The finishing state is tested first, so once it has begun the loop is not stepped again
        // and beginFinishing is not repeated.
        if (!ui.isFinishing() && !loop.run(true))
            ui.beginFinishing();
        // A separate test rather than an else, so with no worker running the wizard can end in the
        // same tick that began the finishing.
        if (ui.isFinishing() && ui.workersEnded())
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        // Also runs while workers are being waited for, which keeps the window alive until they
        // end.
        ui.doIdleStuff();
    }

private:
    KWMessageLoop& loop;
    OfflineInstallerUI& ui;
};

// Contents/MacOS/<program> → Contents/Resources
std::string resourcesFolderOf(const std::string& executable)
{
    // Drops two path components: "/a/Contents/MacOS/prog" becomes "/a/Contents" and then gets
    // "/Resources". Once no slash is left the path becomes empty, so a bare "prog" gives
    // "/Resources".
    std::string path = executable;
    for (int i = 0; i < 2; ++i)
    {
        const size_t slash = path.find_last_of('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return path + "/Resources";
}

// Asks JUCE's Desktop, so it is called only after the JUCE initialiser has been constructed.
bool haveDisplay()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    return displays.getPrimaryDisplay() != nullptr;
}
} // namespace

void kwSayNoDisplay()
{
    std::cerr << "QDInstallationManager: cannot open the installer window: no display"
                 " (is DISPLAY set to a running X server?)\n";
}

void kwTellUser(const std::string& reason)
{
    // The terminal comes first, so the reason is out even when one of the display checks below
    // returns early.
    std::cerr << "QDInstallationManager: " << reason << "\n";
    const KWDisplay display;
    if (!display.isOpen())
        return;
    juce::ScopedJuceInitialiser_GUI juceRunning;
    if (!haveDisplay())
        return;
    const auto options = juce::MessageBoxOptions()
                             .withIconType(juce::MessageBoxIconType::WarningIcon)
                             .withTitle("Ostrevan Installer")
                             .withMessage(juce::String::fromUTF8(reason.c_str()))
                             .withButton("OK");
    // showAsync returns at once, so the dispatch loop on the next line is what keeps the box on
    // screen; closing the box ends that loop.
    juce::AlertWindow::showAsync(options, [](int) { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
}

// Answers 1 when there is no display or the wizard cannot open in its window, and 0 otherwise,
// however the wizard itself ended.
int kwmain(const KWCommandLine& options)
{
    const std::string executable = KWStartup::executablePath();
    KWInstallerSetup setup;
    setup.resourcesFolder = resourcesFolderOf(executable);
    setup.context.installRoot = options.installRoot;

    // The package scripts and the links are for the user at the screen, also when a privileged
    // copy runs the wizard.
    const std::optional<KWUserIdentity> invoking = geteuid() == 0 ? KWUserIdentity::invokingUser() : std::nullopt;
    // Options take precedence. The invoking user fills in only what they leave out, name and home
    // each on its own.
    setup.context.userName = options.userName;
    setup.context.homeDir = options.homeDir;
    if (invoking)
    {
        if (!setup.context.userName)
            setup.context.userName = invoking->name;
        if (!setup.context.homeDir)
            setup.context.homeDir = invoking->home;
    }

    // Opened before JUCE starts and, being declared first, closed after JUCE has shut down, so the
    // connection spans the window's whole life.
    const KWDisplay display;
    if (!display.isOpen())
    {
        kwSayNoDisplay();
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juceRunning;
    if (!haveDisplay())
    {
        kwSayNoDisplay();
        return 1;
    }

    KWForkLauncher launcher;
    KWUrlOpener opener(launcher, geteuid(), invoking);
    KWApplicationHost host(opener, options.reportPages);
    int status = 0;
    {
        OfflineInstallerUI ui(host, setup);
        // getRect hands back a pointer to the wizard's rectangle, from which the window takes its
        // width and height.
        ERect* rect = nullptr;
        ui.getRect(&rect);
        KWWindow window(rect->right - rect->left, rect->bottom - rect->top, "Ostrevan Installer",
                        KWWindow::applicationWindow, true, false, setup.resourcesFolder + "/Icon.png");
        JuceKitView* view = window.getPlatformView();
        if (view != nullptr && ui.open(view))
        {
            // The view knows the wizard only between these two setEditor calls, so it no longer
            // points at it when ui.close() runs.
            view->setEditor(&ui);
            {
                // This scope destroys the driver, and with it the timer, before the loop it refers
                // to. The host's pointer is cleared first, so it never outlasts the loop.
                KWMessageLoop loop(&window);
                host.mainLoop = &loop;
                LoopDriver driver(loop, ui);
                juce::MessageManager::getInstance()->runDispatchLoop();
                host.mainLoop = nullptr;
            }
            view->setEditor(nullptr);
            ui.close(); // the workers have ended
        }
        else
        {
            std::cerr << "QDInstallationManager: the wizard could not open its window\n";
            status = 1;
        }
    }
    return status;
}
