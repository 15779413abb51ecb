#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class KWProcessSpawner;

// How the installer starts: run the wizard when it may write where it installs, or restart
// itself with administrator rights through the desktop's standard tool and wait for that copy.
class KWStartup
{
public:
    using Environment = std::function<const char*(const char* name)>;

    // Set in the environment of the privileged copy, so that a copy that still has no rights stops.
    static constexpr const char* restartMarker = "QDINSTALLER_RESTARTED";
    // The desktop's tool that asks for the rights, and its answers when it did not run the copy.
    static constexpr const char* rightsTool = "pkexec";
    static constexpr int rightsDismissed = 126; // the user dismissed the request
    static constexpr int rightsRefused = 127;   // not granted, or the tool could not run

    enum class Decision
    {
        runWizard,
        restartPrivileged,
        stop, // a restarted copy without rights, or an executable path the restart cannot pass on
    };

    struct Inputs
    {
        uid_t effectiveUser = 0;
        bool restartedCopy = false;   // the marker is in the environment
        bool privateInstallRoot = false; // installing below a folder other than "/"
        std::string executable;
    };

    static Decision decide(const Inputs& inputs);
    // pkexec env NAME=VALUE... MARKER=1 EXECUTABLE: each display variable that is set becomes
    // one argument of env, whatever its value holds.
    static std::vector<std::string> restartArguments(const std::string& executable, const Environment& environment);
    // Starts the privileged copy, waits for it and answers its exit status.
    static int restart(const std::string& executable, const Environment& environment, KWProcessSpawner& spawner);

    // Whether the rights tool is on the environment's PATH.
    static bool canAskForRights(const Environment& environment);
    // What a user who started the installer without rights is told when it cannot go on: for
    // a stop decision, a missing rights tool, or the tool's answer (empty for success and for a
    // request the user dismissed).
    static std::string stopReason(bool restartedCopy);
    static std::string missingToolReason();
    static std::string restartReason(int status);

    // The running program's own path.
    static std::string executablePath();
};
