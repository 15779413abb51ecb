#include "DetachedLauncher.h"

#include "ProgramSearch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// What the children write to the pipe when they fail; the exec closes the pipe otherwise.
struct Report
{
    DetachedLauncher::Outcome outcome;
    int error;
};

// Everything the children use, made before the fork: after it only async-signal-safe calls run.
struct Prepared
{
    std::vector<std::string> candidates;
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::vector<const char*> files;
    int highestDescriptor = 0; // for closing descriptors one by one where close_range is missing
};

void report(int fd, DetachedLauncher::Outcome outcome, int error)
{
    const Report r{outcome, error};
    while (write(fd, &r, sizeof r) < 0 && errno == EINTR)
    {
    }
}

// Closes every descriptor above 2 except keep.
void closeDescriptorsAbove2(int keep, int highest)
{
    bool closed = keep > 3 ? close_range(3, static_cast<unsigned>(keep - 1), 0) == 0 : true;
    closed = close_range(static_cast<unsigned>(keep + 1), ~0U, 0) == 0 && closed;
    if (closed)
        return;
    for (int fd = 3; fd <= highest; ++fd)
        if (fd != keep)
            close(fd);
}

void restoreSignals()
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Handlers fall back to the default at exec; ignored signals would stay ignored.
    for (int sig = 1; sig < NSIG; ++sig)
    {
        struct sigaction current{};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        {
            struct sigaction byDefault{};
            byDefault.sa_handler = SIG_DFL;
            sigemptyset(&byDefault.sa_mask);
            sigaction(sig, &byDefault, nullptr);
        }
    }
}

[[noreturn]] void runProgram(const DetachedLauncher::Request& request, const Prepared& prepared, int fd)
{
    using Outcome = DetachedLauncher::Outcome;
    restoreSignals();
    if (request.account)
    {
        const DetachedLauncher::Account& a = *request.account;
        if (setgroups(a.groups.size(), a.groups.data()) != 0 || setgid(a.gid) != 0 || setuid(a.uid) != 0)
        {
            report(fd, Outcome::accountRefused, errno);
            _exit(126);
        }
        if (a.uid != 0 && (getuid() == 0 || geteuid() == 0 || setuid(0) == 0))
        {
            report(fd, Outcome::accountRefused, EPERM);
            _exit(126);
        }
    }
    if (!request.workingFolder.empty() && chdir(request.workingFolder.c_str()) != 0 && chdir("/") != 0)
    {
        report(fd, Outcome::systemFailure, errno);
        _exit(126);
    }
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0)
    {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
    }
    closeDescriptorsAbove2(fd, prepared.highestDescriptor);

    // As execvp does: a missing file tries the next folder, a refused one is remembered.
    int failure = ENOENT;
    for (const char* file : prepared.files)
    {
        if (file == nullptr)
            break;
        execve(file, prepared.argv.data(), prepared.envp.data());
        if (errno == ENOENT || errno == ENOTDIR)
            continue;
        failure = errno;
        if (errno != EACCES)
            break;
    }
    report(fd, failure == ENOENT ? Outcome::notFound : Outcome::notExecutable, failure);
    _exit(127);
}

// Moves a descriptor above 2, so that putting /dev/null on 0 and 1 cannot replace it.
int aboveStandard(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}
} // namespace

DetachedLauncher::Result DetachedLauncher::launch(const Request& request)
{
    if (request.arguments.empty() || request.arguments.front().empty())
        return {Outcome::invalid, EINVAL};
    Prepared prepared;
    prepared.candidates = ProgramSearch::candidates(request.arguments.front(),
                                                    ProgramSearch::searchPathOf(request.environment));
    if (prepared.candidates.empty())
        return {request.arguments.front().find('/') != std::string::npos ? Outcome::invalid : Outcome::notFound,
                ENOENT};
    for (const std::string& a : request.arguments)
        prepared.argv.push_back(const_cast<char*>(a.c_str()));
    prepared.argv.push_back(nullptr);
    for (const std::string& e : request.environment)
        prepared.envp.push_back(const_cast<char*>(e.c_str()));
    prepared.envp.push_back(nullptr);
    for (const std::string& c : prepared.candidates)
        prepared.files.push_back(c.c_str());
    prepared.files.push_back(nullptr);
    struct rlimit limit{};
    prepared.highestDescriptor = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                     ? static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536)) - 1
                                     : 65535;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {Outcome::systemFailure, errno};
    const int readEnd = aboveStandard(fds[0]);
    const int writeEnd = aboveStandard(fds[1]);
    if (readEnd < 0 || writeEnd < 0)
    {
        const int error = errno;
        if (readEnd >= 0)
            close(readEnd);
        if (writeEnd >= 0)
            close(writeEnd);
        return {Outcome::systemFailure, error};
    }

    const pid_t child = fork();
    if (child < 0)
    {
        const int error = errno;
        close(readEnd);
        close(writeEnd);
        return {Outcome::systemFailure, error};
    }
    if (child == 0)
    {
        close(readEnd);
        setsid();
        const pid_t program = fork();
        if (program < 0)
        {
            report(writeEnd, Outcome::systemFailure, errno);
            _exit(1);
        }
        if (program == 0)
            runProgram(request, prepared, writeEnd);
        _exit(0);
    }
    close(writeEnd);

    // End of file without a report: the exec closed the program's end of the pipe.
    Report r{Outcome::started, 0};
    size_t got = 0;
    while (got < sizeof r)
    {
        const ssize_t n = read(readEnd, reinterpret_cast<char*>(&r) + got, sizeof r - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(readEnd);
    // A caller that ignores SIGCHLD has the system reap the child: there is nothing to wait for.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    if (got == 0)
        return {Outcome::started, 0};
    if (got == sizeof r)
        return {r.outcome, r.error};
    return {Outcome::systemFailure, EIO};
}
