/*
 * Reads the options, then either runs the wizard in this process or starts a privileged copy and
 * waits for it. A bad command line ends with status 2 and a request for help with 0, both before
 * any rights are considered. After a restart this process shows no window of its own and passes on
 * the status it got.
 */
#include "KWCommandLine.h"
#include "KWMain.h"
#include "KWProcessSpawner.h"
#include "KWSignal.h"
#include "KWStartup.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    const KWCommandLine options = KWCommandLine::parse(argc, argv);
    // Tested before help, so "--help --bad" prints the error and answers 2.
    if (!options.error.empty())
    {
        std::cerr << "QDInstallationManager: " << options.error << "\n" << KWCommandLine::usage();
        return 2;
    }
    if (options.help)
    {
        std::cout << KWCommandLine::usage();
        return 0;
    }

    // Only the marker's presence counts, not its value, and it has to be read before the next line
    // removes it.
    const bool restarted = std::getenv(KWStartup::restartMarker) != nullptr;
    unsetenv(KWStartup::restartMarker); // not handed on to scripts or links
    const std::string executable = KWStartup::executablePath();
    KWStartup::Inputs inputs;
    inputs.effectiveUser = geteuid();
    inputs.restartedCopy = restarted;
    // With "--install-root /tmp/x" this is true, and decide() runs the wizard with the rights the
    // process already has.
    inputs.privateInstallRoot = options.installRoot != "/";
    inputs.executable = executable;

    switch (KWStartup::decide(inputs))
    {
    case KWStartup::Decision::stop:
        std::cerr << "QDInstallationManager: "
                  << (restarted ? "still without administrator rights after asking for them; stopping"
                                : "cannot ask for administrator rights for this program's path")
                  << "\n";
        return 1;
    case KWStartup::Decision::restartPrivileged:
    {
        // Rights are asked for only when the window can be shown.
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
        {
            kwSayNoDisplay();
            return 1;
        }
        KWPosixSpawner spawner;
        const int status = KWStartup::restart(executable, [](const char* name) { return std::getenv(name); }, spawner);
        // pkexec's own answers when it could not run the copy: not started, refused or dismissed.
        if (status == 126 || status == 127)
            std::cerr << "QDInstallationManager: could not get administrator rights through pkexec (status " << status
                      << "); is pkexec installed, and was the request granted?\n";
        return status;
    }
    // The one case that leaves the switch; the others return.
    case KWStartup::Decision::runWizard:
        break;
    }

    // Installed only in the process that runs the wizard, so one waiting for pkexec keeps the
    // SIGTERM action it started with. Coming before kwmain, it also notes a signal that arrives
    // during set-up, and the loop then ends at its first step.
    KWSignal::installTerminationHandler();
    return kwmain(options);
}
