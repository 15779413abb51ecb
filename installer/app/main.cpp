#include "KWCommandLine.h"
#include "KWMain.h"
#include "KWProcessSpawner.h"
#include "KWSignal.h"
#include "KWStartup.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const KWCommandLine options = KWCommandLine::parse(argc, argv);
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

    const bool restarted = std::getenv(KWStartup::restartMarker) != nullptr;
    unsetenv(KWStartup::restartMarker); // not handed on to scripts or links
    const std::string executable = KWStartup::executablePath();
    KWStartup::Inputs inputs;
    inputs.effectiveUser = geteuid();
    inputs.restartedCopy = restarted;
    inputs.privateInstallRoot = options.installRoot != "/";
    inputs.executable = executable;

    switch (KWStartup::decide(inputs))
    {
    case KWStartup::Decision::stop:
        kwTellUser(KWStartup::stopReason(restarted));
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
        const KWStartup::Environment environment = [](const char* name) { return std::getenv(name); };
        if (!KWStartup::canAskForRights(environment))
        {
            kwTellUser(KWStartup::missingToolReason());
            return KWStartup::rightsRefused;
        }
        KWPosixSpawner spawner;
        const int status = KWStartup::restart(executable, environment, spawner);
        if (const std::string reason = KWStartup::restartReason(status); !reason.empty())
            kwTellUser(reason);
        else if (status == KWStartup::rightsDismissed)
            std::cerr << "QDInstallationManager: the request for administrator rights was dismissed\n";
        return status;
    }
    case KWStartup::Decision::runWizard:
        break;
    }

    KWSignal::installTerminationHandler();
    return kwmain(options);
}
