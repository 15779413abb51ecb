/*
 * Starts a program with posix_spawnp, blocks until it ends and folds the outcome into one number,
 * much as a shell does.
 */
#include "KWProcessSpawner.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int KWPosixSpawner::runAndWait(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return 127;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return 127;
    int status = 0;
    // A handled signal can interrupt the wait with EINTR; the child is still running then, so the
    // wait is repeated.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 127;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A program ended by SIGTERM, signal 15, gives 143.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 127;
}
