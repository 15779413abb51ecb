/*
 * Forks an Xvfb child, learns its display number through a pipe and exports it as DISPLAY to the
 * test process. start() blocks until the number line is complete or the wait fails; stop(), which
 * the destructor also runs, ends the child and reaps it. Both share pid, which is above zero in
 * the parent while a child is owned.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::start (const std::string& executable)
{
    int fds[2];

    if (pipe (fds) != 0)
    {
        error = std::string ("pipe: ") + std::strerror (errno);
        return false;
    }

    const auto fdText = std::to_string (fds[1]);
    pid = fork();

    if (pid < 0)
    {
        error = std::string ("fork: ") + std::strerror (errno);
        return false;
    }

    if (pid == 0)
    {
        // The server dies with the test, even when the test crashes.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        close (fds[0]);

        if (const int devNull = open ("/dev/null", O_WRONLY); devNull >= 0)
        {
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
        }

        const char* argv[] = { executable.c_str(), "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-noreset", nullptr };
        execv (executable.c_str(), const_cast<char* const*> (argv));
        _exit (127);
    }

    // Once the parent's write end is closed, read() returns 0 when the child is gone, so a failed
    // execv ends the loop below at once rather than at the timeout.
    close (fds[1]);

    // The server writes its display number followed by a newline once it accepts clients.
    std::string number;
    pollfd p { fds[0], POLLIN, 0 };

    // The number may arrive in pieces. The 15000 ms limit applies to each wait, not to the whole
    // loop.
    while (number.find ('\n') == std::string::npos && poll (&p, 1, 15000) > 0)
    {
        char buffer[16];
        const auto n = read (fds[0], buffer, sizeof (buffer));

        if (n <= 0)
            break;

        number.append (buffer, (size_t) n);
    }

    close (fds[0]);

    if (number.find ('\n') == std::string::npos)
    {
        error = "Xvfb (" + executable + ") did not report a display";
        stop();
        return false;
    }

    // "99\n" becomes "99" here, and DISPLAY ":99".
    number.erase (number.find ('\n'));
    setenv ("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

void XvfbServer::stop()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }
}
