#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Runs a package script with the shell as root. The shell reads the script from a private copy
// (a folder of its own with mode 0700, made for this run and removed after it), never from the
// install tree, where whoever can write the folder could swap the file between its writing and
// its run. The script starts in that private folder, so a relative path in it never reaches a
// folder another user controls, with a small fixed environment, no input and none of the
// installer's other open files. It runs in a session of its own, without a controlling terminal
// (a user's process it starts cannot push input into a terminal of root's), and so in a process
// group of its own, which is ended when the script outlives its time or a stop.
class KWScriptRunner
{
public:
    struct Script
    {
        const unsigned char* content = nullptr;
        size_t size = 0;
        std::string name;           // the script's file name (its last path component)
        std::vector<std::string> arguments; // after the script's path
        std::string user;           // USER
        std::string home;           // HOME
        std::string installFolder;  // QD_INSTALL_FOLDER, when not empty
        std::string shell = "/bin/sh";
        std::string privateBase = "/tmp"; // where the private copy's folder is made
        // Raised by whoever wants the install to end; a running script then gets stopGrace to end.
        const std::atomic<bool>* stopRequested = nullptr;
        std::chrono::milliseconds timeLimit = std::chrono::minutes(10);
        std::chrono::milliseconds stopGrace = std::chrono::seconds(3);
        // After SIGTERM the group gets this long before SIGKILL.
        std::chrono::milliseconds termWait = std::chrono::seconds(2);
    };

    enum class Outcome
    {
        ran,        // the shell ended on its own (its exit status is not examined)
        notStarted, // no private copy or no shell; reason says why
        stopped,    // a stop was asked for and the script did not end within its grace
        timedOut,   // the script ran past its time limit
    };
    struct Result
    {
        Outcome outcome = Outcome::notStarted;
        std::string reason;
    };

    // The search path a script gets; nothing of the caller's environment reaches it.
    static const char* const searchPath;

    // Runs the script and waits for its end. A script that is stopped or runs out of time has
    // its whole process group ended (SIGTERM, then SIGKILL) before this returns.
    static Result run(const Script& script);
};
