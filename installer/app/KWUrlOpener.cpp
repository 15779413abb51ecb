/*
 * Checks a web link and starts xdg-open on it as a detached process. open() filters the link,
 * chooses the account and builds the environment, then gives all of it to the launcher.
 * KWForkLauncher forks twice and switches to the account in the grandchild before running the
 * program there, so the installer waits only for the short-lived child in between.
 */
#include "KWUrlOpener.h"

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

KWUrlOpener::KWUrlOpener(KWLinkLauncher& linkLauncher, uid_t euid, std::optional<KWUserIdentity> caller)
    : launcher(linkLauncher), effectiveUser(euid), invokingUser(std::move(caller))
{
}

bool KWUrlOpener::isOpenableURL(const std::string& url)
{
    size_t hostStart = 0;
    auto startsWith = [&url](const char* prefix) {
        const std::string p(prefix);
        if (url.size() < p.size())
            return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i])
                return false;
        return true;
    };
    if (startsWith("https://"))
        hostStart = 8;
    else if (startsWith("http://"))
        hostStart = 7;
    else
        return false;
    if (url.size() > 2048 || hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '.'
        || url[hostStart] == '-')
        return false;
    for (const char c : url)
    {
        const auto u = static_cast<unsigned char>(c);
        // Bytes outside printable ASCII are refused as well, so a link with other letters has to
        // arrive already encoded.
        if (u <= 0x20 || u >= 0x7F)
            return false;
        if (c == '"' || c == '\'' || c == '`' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '{'
            || c == '}' || c == '|')
            return false;
    }
    return true;
}

std::vector<std::string> KWUrlOpener::openerEnvironment(const KWUserIdentity* user)
{
    // The list starts afresh instead of copying the installer's environment, so a variable not
    // named in this function is not in it.
    std::vector<std::string> environment{"PATH=/usr/local/bin:/usr/bin:/bin"};
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "LANG"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    // For a given user, home and names come from the account record, because the process's own
    // variables may describe root. A uid of 1000 gives /run/user/1000.
    if (user != nullptr)
    {
        environment.push_back("HOME=" + user->home);
        environment.push_back("USER=" + user->name);
        environment.push_back("LOGNAME=" + user->name);
        environment.push_back("XDG_RUNTIME_DIR=/run/user/" + std::to_string(user->uid));
    }
    else if (const char* home = std::getenv("HOME"))
    {
        environment.push_back(std::string("HOME=") + home);
    }
    return environment;
}

bool KWUrlOpener::open(const std::string& url)
{
    if (!isOpenableURL(url))
        return false;
    const KWUserIdentity* asUser = nullptr;
    if (effectiveUser == 0)
    {
        // With root rights and no known ordinary user behind them, the link is not opened at all.
        if (!invokingUser || invokingUser->uid == 0)
            return false;
        asUser = &*invokingUser;
    }
    return launcher.launch({"xdg-open", url}, asUser, openerEnvironment(asUser));
}

bool KWForkLauncher::launch(const std::vector<std::string>& arguments, const KWUserIdentity* asUser,
                            const std::vector<std::string>& environment)
{
    if (arguments.empty())
        return false;
    // Everything the child needs is made before the fork: after it only plain system calls run.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Both pointer arrays borrow the strings' storage, so arguments and environment must stay
    // unchanged until the exec.
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The grandchild runs the opener; the child ends at once, so nothing is left to reap.
        const pid_t opener = fork();
        if (opener != 0)
            _exit(opener < 0 ? 1 : 0);
        // A session of its own detaches the program from the installer's controlling terminal.
        setsid();
        if (asUser != nullptr)
        {
            // The order matters: groups and gid can be changed only while the process is still
            // root, so setuid comes last. The checks after it end the process if either uid is
            // still 0.
            if (setgroups(asUser->groups.size(), asUser->groups.data()) != 0 || setgid(asUser->gid) != 0
                || setuid(asUser->uid) != 0 || getuid() == 0 || geteuid() == 0)
                _exit(126);
            // This runs with the user's rights already; a home that cannot be entered is replaced
            // by "/".
            if (chdir(asUser->home.c_str()) != 0 && chdir("/") != 0)
                _exit(126);
        }
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0)
        {
            // Standard error is not redirected, so the program's messages still go where the
            // installer's go.
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
        }
        // Nothing of the installer's own (its message loop's pipe among them) reaches the
        // user's programs.
        close_range(STDERR_FILENO + 1, ~0U, 0);
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when the exec failed. The status does not get back to launch(), which
        // waited for the child and not for this process.
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    // True means that the second fork succeeded, not that the program started or that the link was
    // shown.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
