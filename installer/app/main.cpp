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
        std::cerr << "QDInstallationManager: "
                  << (restarted ? "still without administrator rights after asking for them; stopping"
                                : "cannot ask for administrator rights for this program's path")
                  << "\n";
        return 1;
    case KWStartup::Decision::restartPrivileged:
    {
        KWPosixSpawner spawner;
        return KWStartup::restart(executable, [](const char* name) { return std::getenv(name); }, spawner);
    }
    case KWStartup::Decision::runWizard:
        break;
    }

    KWSignal::installTerminationHandler();
    return kwmain(options);
}
