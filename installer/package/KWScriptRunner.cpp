#include "KWScriptRunner.h"

#include "KWFd.h"
#include "KWFileHelpers.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

const char* const KWScriptRunner::searchPath = "/usr/sbin:/usr/bin:/sbin:/bin";

namespace
{
using Clock = std::chrono::steady_clock;

constexpr mode_t privateMode = 0700;
constexpr int permissionBits = 07777;
constexpr int nameAttempts = 8;
constexpr int walkDescriptors = 16;
constexpr const char* privatePrefix = "qdscript-";
constexpr size_t privateRandomBytes = 8;
// How often a wait looks at the stop request.
constexpr std::chrono::milliseconds stopPoll{50};
// Without a process descriptor to wait on, the wait sleeps this long between looks.
constexpr std::chrono::milliseconds exitPoll{10};

// Nobody but root (and this process's user) may rename or replace entries of the base: it is
// theirs and not writable by others, or a sticky folder of root's.
const char* baseProblem(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
        return "Not a directory";
    const bool ours = st.st_uid == 0 || st.st_uid == geteuid();
    if (!ours)
        return "Belongs to another user";
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return othersWrite && !(st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0) ? "Writable by other users" : nullptr;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

// The private folder: made for one run, holding the one copy of the script; the script starts in it.
class PrivateCopy
{
public:
    // Depth-first order empties each folder before its own removal, since remove fails on a folder
    // that still has entries.
    ~PrivateCopy()
    {
        // The script may have left files beside itself; links are removed, never followed.
        if (!folderPath.empty())
            nftw(folderPath.c_str(), removeEntry, walkDescriptors, FTW_DEPTH | FTW_PHYS);
    }

    // False with the reason when the copy cannot be made.
    bool make(const KWScriptRunner::Script& script, std::string& reason)
    {
        const auto fail = [&](const std::string& where, int error) {
            reason = where + ": " + kw_systemReason(error);
            return false;
        };
        KWFd base{open(script.privateBase.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (base.fd < 0)
            return fail(script.privateBase, errno);
        if (const char* problem = baseProblem(base.fd))
        {
            reason = script.privateBase + ": " + problem;
            return false;
        }
        std::string name;
        for (int attempt = 0; attempt < nameAttempts && folderPath.empty(); ++attempt)
        {
            const std::string digits = kw_randomHex(privateRandomBytes);
            if (digits.empty())
                return fail(script.privateBase, EAGAIN);
            name = privatePrefix + digits;
            if (mkdirat(base.fd, name.c_str(), privateMode) == 0)
                folderPath = script.privateBase + "/" + name;
            else if (errno != EEXIST)
                return fail(script.privateBase, errno);
        }
        if (folderPath.empty())
            return fail(script.privateBase, EEXIST);
        folder.fd = openat(base.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (folder.fd < 0 || fstat(folder.fd, &st) != 0)
            return fail(folderPath, errno);
        if (st.st_uid != geteuid() || (st.st_mode & permissionBits & ~privateMode) != 0)
        {
            reason = folderPath + ": Not a private folder";
            return false;
        }
        KWFd file{openat(folder.fd, script.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateMode)};
        const std::string copyPath = folderPath + "/" + script.name;
        if (file.fd < 0)
            return fail(copyPath, errno);
        for (size_t done = 0; done < script.size;)
        {
            const ssize_t n = write(file.fd, script.content + done, script.size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(copyPath, n == 0 ? EIO : errno);
            done += static_cast<size_t>(n);
        }
        const int closed = close(file.fd);
        file.fd = -1;
        if (closed != 0)
            return fail(copyPath, errno);
        scriptPath = copyPath;
        return true;
    }

    const std::string& path() const { return scriptPath; }
    int folderFd() const { return folder.fd; }

private:
    std::string folderPath;
    std::string scriptPath;
    KWFd folder{-1};
};

// A process descriptor of the child to wait on, where the system has them.
int openProcess(pid_t child)
{
#if defined(SYS_pidfd_open)
    return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
    (void)child;
    return -1;
#endif
}

// True once the child has ended. It stays unreaped, so its number, which is also its process
// group's, cannot be given to another process while the group is ended.
bool hasEnded(pid_t child)
{
    siginfo_t info{};
    const int r = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
    return (r == 0 && info.si_pid == child) || (r != 0 && errno == ECHILD);
}

// Waits until the child ends or the time passes; true when it ended.
bool waitForEnd(pid_t child, int process, Clock::time_point until)
{
    while (!hasEnded(child))
    {
        const Clock::time_point now = Clock::now();
        if (now >= until)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + std::chrono::milliseconds(1);
        if (process >= 0)
        {
            pollfd p{process, POLLIN, 0};
            poll(&p, 1, static_cast<int>(std::min<std::chrono::milliseconds>(left, stopPoll).count()));
        }
        else
        {
            const auto nap = std::min<std::chrono::milliseconds>(left, exitPoll);
            const timespec t{0, static_cast<long>(std::chrono::nanoseconds(nap).count())};
            nanosleep(&t, nullptr);
        }
    }
    return true;
}

// Ends the script's whole process group: SIGTERM (and SIGCONT, so that a stopped member sees
// it), a short wait for the shell, then SIGKILL for whatever is left of the group.
void endGroup(pid_t group, int process, std::chrono::milliseconds termWait)
{
    kill(-group, SIGTERM);
    kill(-group, SIGCONT);
    waitForEnd(group, process, Clock::now() + termWait);
    kill(-group, SIGKILL);
}

bool stopAsked(const KWScriptRunner::Script& script)
{
    return script.stopRequested != nullptr && script.stopRequested->load(std::memory_order_acquire);
}

// The script starts with default signal handling and nothing blocked, whatever the installer
// itself catches or blocks, so that the ending signals reach it.
bool defaultSignals(posix_spawnattr_t& attributes)
{
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    // A session of its own is also a process group of its own, whose number is the shell's.
    return posix_spawnattr_setsigmask(&attributes, &none) == 0 && posix_spawnattr_setsigdefault(&attributes, &all) == 0
           && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK
                                                        | POSIX_SPAWN_SETSIGDEF) == 0;
}
} // namespace

KWScriptRunner::Result KWScriptRunner::run(const Script& script)
{
    Result result;
    if ((script.content == nullptr && script.size > 0) || script.name.empty() || script.name.find('/') != std::string::npos)
    {
        result.reason = "Not a script";
        return result;
    }
    PrivateCopy copy;
    if (!copy.make(script, result.reason))
        return result;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("sh"));
    argv.push_back(const_cast<char*>(copy.path().c_str()));
    for (const std::string& argument : script.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const std::string path = std::string("PATH=") + searchPath;
    const std::string home = "HOME=" + script.home;
    const std::string user = "USER=" + script.user;
    char lang[] = "LANG=C";
    const std::string folder = "QD_INSTALL_FOLDER=" + script.installFolder;
    char* envp[] = {const_cast<char*>(path.c_str()), const_cast<char*>(home.c_str()),
                    const_cast<char*>(user.c_str()), lang,
                    script.installFolder.empty() ? nullptr : const_cast<char*>(folder.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
    {
        result.reason = kw_systemReason(ENOMEM);
        return result;
    }
    if (posix_spawnattr_init(&attributes) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        result.reason = kw_systemReason(ENOMEM);
        return result;
    }
    pid_t child = -1;
    int started = posix_spawn_file_actions_addfchdir_np(&actions, copy.folderFd());
    if (started == 0)
        started = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Whatever the installer has open without close-on-exec (its display's connection, its
    // toolkit's sockets) stays with the installer: a script and the user's processes it starts
    // get standard input, output and error only.
#if defined(__GLIBC__)
    if (started == 0)
        started = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    if (started == 0)
        started = defaultSignals(attributes) ? 0 : EINVAL;
    if (started == 0)
        started = posix_spawn(&child, script.shell.c_str(), &actions, &attributes, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
    {
        result.reason = script.shell + ": " + kw_systemReason(started);
        return result;
    }

    const KWFd process{openProcess(child)};
    const Clock::time_point deadline = Clock::now() + script.timeLimit;
    bool stopSeen = false;
    Clock::time_point stopDeadline{};
    result.outcome = Outcome::ran;
    while (true)
    {
        if (!stopSeen && stopAsked(script))
        {
            stopSeen = true;
            stopDeadline = Clock::now() + script.stopGrace;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline || (stopSeen && now >= stopDeadline))
        {
            // The time limit counts when both are due: the script would have been ended anyway.
            result.outcome = now >= deadline ? Outcome::timedOut : Outcome::stopped;
            endGroup(child, process.fd, script.termWait);
            break;
        }
        Clock::time_point until = std::min(deadline, now + stopPoll);
        if (stopSeen)
            until = std::min(until, stopDeadline);
        if (waitForEnd(child, process.fd, until))
            break;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return result;
}
