/*
 * Runs a program as a child process with its standard output and error on pipes, and turns the
 * output lines that start with "page " into a list of numbers. Starting fills in the process id
 * and the two read ends; both waiting methods then call readSome, which is where the pipes are
 * read. A pid above 0 means a child that has not been reaped yet, and whichever method reaps it
 * sets pid back to -1. A one-shot helper beside the class runs a command to its end.
 */
#include "InstallerProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The pointers lead into the caller's strings, so that vector must stay alive and unchanged until
// the spawn is done. The closing null marks the end of argv.
std::vector<char*> argvOf(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}
} // namespace

InstallerProcess::~InstallerProcess()
{
    if (pid > 0)
    {
        // SIGKILL cannot be caught, so the blocking waitpid after it comes back, and no zombie is
        // left.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (out >= 0)
        close(out);
    if (err >= 0)
        close(err);
}

bool InstallerProcess::start(const std::string& executable, const std::vector<std::string>& arguments)
{
    // A child that ended still counts as running until waitForPage or waitForExit has reaped it,
    // so one of them has to come before a second start.
    if (pid > 0)
        return false;
    // A program that ran before: its output and reports go with it.
    for (int* fd : {&out, &err})
        if (*fd >= 0)
        {
            close(*fd);
            *fd = -1;
        }
    buffer.clear();
    stderrText.clear();
    seen.clear();
    consumed = 0;
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps these descriptors out of the child; the dup2 copies at 1 and 2 do not carry
    // the flag and stay open there.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<std::string> all{executable};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = argvOf(all);
    const int rc = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, the read ends would never report the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    out = outPipe[0];
    err = errPipe[0];
    if (rc != 0)
        pid = -1;
    return rc == 0;
}

bool InstallerProcess::readSome(int timeoutMs)
{
    // Returns true only if bytes arrived; a timeout and a pipe at its end both give false.
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0)
        return false;
    char chunk[4096];
    bool any = false;
    for (int i = 0; i < 2; ++i)
    {
        // A hang-up counts as readable too: what the child wrote before closing is still in the
        // pipe, and after it read returns 0.
        if ((fds[i].revents & (POLLIN | POLLHUP)) == 0)
            continue;
        const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
        if (n > 0)
        {
            (i == 0 ? buffer : stderrText).append(chunk, static_cast<size_t>(n));
            any = true;
        }
    }
    size_t nl;
    // Only whole lines are taken. If "pag" arrives first and "e 3\n" later, the first part waits
    // in buffer and the second call records 3.
    while ((nl = buffer.find('\n')) != std::string::npos)
    {
        const std::string line = buffer.substr(0, nl);
        buffer.erase(0, nl + 1);
        if (line.rfind("page ", 0) == 0)
            seen.push_back(std::stoi(line.substr(5)));
    }
    return any;
}

bool InstallerProcess::waitForPage(int page, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Among the reports not yet waited for: one read may bring this page and the next together.
    auto arrived = [&] {
        for (size_t i = consumed; i < seen.size(); ++i)
            if (seen[i] == page)
            {
                // Reports passed over are used up as well: with 7, 1, 2 seen, waiting for 2 sets
                // consumed to 3, and a later wait for 1 needs a new report.
                consumed = i + 1;
                return true;
            }
        return false;
    };
    while (!arrived())
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (!readSome(static_cast<int>(left.count())))
        {
            // Reaping here drops the exit status, so a waitForExit after it returns -1.
            if (waitpid(pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                return false;
            }
        }
    }
    return true;
}

int InstallerProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (pid > 0)
    {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
        {
            pid = -1;
            // The child's last output may still lie in the pipes; reading until nothing comes
            // makes errorOutput complete for the caller's message.
            while (readSome(0))
            {
            }
            // An end by signal is told apart from an ordinary status as shells do it: SIGKILL, 9,
            // gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // After the timeout pid stays set and the child runs on; the destructor is what kills it.
        if (std::chrono::steady_clock::now() > end)
            return -1;
        // Reading while waiting keeps the child from blocking on a full pipe, and the 20 ms limit
        // brings the loop back to waitpid soon.
        readSome(20);
    }
    return -1;
}

// The test of pid matters: kill with -1 would signal every process this one may signal.
bool InstallerProcess::signal(int number) { return pid > 0 && kill(pid, number) == 0; }

// The first argument is the program, looked up in PATH, so the list must not be empty. A failed
// start and an end by signal both give -1.
int runProgram(const std::vector<std::string>& arguments, std::string* output)
{
    int outPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    std::vector<char*> argv = argvOf(arguments);
    pid_t child = -1;
    const int rc = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    std::string text;
    char chunk[1024];
    ssize_t n;
    // Reads to the end before waiting: a child with more output than the pipe holds would
    // otherwise block, and waitpid with it.
    while (rc == 0 && (n = read(outPipe[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    close(outPipe[0]);
    if (rc != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (output != nullptr)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
