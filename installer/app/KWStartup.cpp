/*
 * Settles whether the wizard may run in this process, must be restarted with administrator rights
 * or has to stop, and words the reasons shown to the user. decide makes the choice from its inputs
 * alone; restart builds a pkexec command line and waits for it to end. restartReason then turns an
 * exit status into a message.
 */
#include "KWStartup.h"

#include "KWFileHelpers.h"
#include "KWProcessSpawner.h"
#include "ProgramSearch.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

KWStartup::Decision KWStartup::decide(const Inputs& in)
{
    // A private install root needs no administrator rights, so it runs as any user.
    if (in.effectiveUser == 0 || in.privateInstallRoot)
        return Decision::runWizard;
    // A copy that was already restarted and still is not root stops here; restarting it again
    // could go on without end.
    if (in.restartedCopy)
        return Decision::stop;
    // env takes the first argument without "=" as the program; a path holding one would be
    // read as another variable.
    if (in.executable.empty() || in.executable.front() != '/' || in.executable.find('=') != std::string::npos)
        return Decision::stop;
    return Decision::restartPrivileged;
}

std::vector<std::string> KWStartup::restartArguments(const std::string& executable, const Environment& environment)
{
    // pkexec gives the program a reduced environment, so env sets the display variables again on
    // the privileged side. A result looks like: pkexec, env, DISPLAY=:0, the marker, the
    // executable.
    std::vector<std::string> arguments{"pkexec", "env"};
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"})
    {
        const char* value = environment(name);
        if (value != nullptr && *value != '\0')
            arguments.push_back(std::string(name) + "=" + value);
        else if (std::string(name) == "XAUTHORITY")
        {
            // The X server's cookie of the user, which the privileged copy's own home lacks.
            const char* home = environment("HOME");
            struct stat st{};
            // The fallback is passed on only if the home is an absolute path and the file exists;
            // otherwise XAUTHORITY is left out.
            if (home != nullptr && *home == '/' && stat((std::string(home) + "/.Xauthority").c_str(), &st) == 0)
                arguments.push_back(std::string(name) + "=" + home + "/.Xauthority");
        }
    }
    // The marker goes before the executable, since env hands whatever follows the program to it as
    // arguments.
    arguments.push_back(std::string(restartMarker) + "=1");
    arguments.push_back(executable);
    return arguments;
}

int KWStartup::restart(const std::string& executable, const Environment& environment, KWProcessSpawner& spawner)
{
    return spawner.runAndWait(restartArguments(executable, environment));
}

bool KWStartup::canAskForRights(const Environment& environment)
{
    // Only an unset PATH falls back to the default; an empty one is searched as it is.
    const char* path = environment("PATH");
    return !ProgramSearch::find(rightsTool, path != nullptr ? path : ProgramSearch::defaultPath).empty();
}

std::string KWStartup::stopReason(bool restartedCopy)
{
    return restartedCopy ? "The installer still has no administrator rights after asking for them, so it stops."
                         : "The installer cannot ask for administrator rights from the folder it was started in "
                           "(its path must not hold \"=\"). Move it to another folder and start it again.";
}

std::string KWStartup::missingToolReason()
{
    return std::string("The installer needs administrator rights to install for every user, and the program that "
                       "asks for them, ")
           + rightsTool + ", is not installed. Install the \"" + rightsTool
           + "\" package, or start the installer as root.";
}

// Only a refused request has a text here. Any other status, 0 included, gives an empty string.
std::string KWStartup::restartReason(int status)
{
    if (status == rightsRefused)
        return std::string("The installer could not get administrator rights through ") + rightsTool
               + ": the request was not granted.";
    return {};
}

std::string KWStartup::executablePath()
{
    return kw_executablePath();
}
