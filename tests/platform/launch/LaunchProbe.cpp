// A program to start in place of a desktop opener: it writes what it was started with (its
// arguments, open descriptors, environment, account, session, signal state and working folder)
// into "<the path it was started as>.report", whole or not at all.
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/auxv.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// Gives the path a symbolic link points at, or an empty string when it cannot be read. readlink
// writes no terminating zero, so the string is built from the returned length.
std::string linkTarget(const std::string& path)
{
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The mask lines of /proc/self/status ("SigBlk:", "SigIgn:").
std::string statusLine(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The key must open the line. Callers include the colon and tab in it, so what is returned
    // starts at the mask's first digit.
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return line.substr(std::strlen(key));
    return {};
}
} // namespace

int main(int argc, char** argv)
{
    // AT_EXECFN holds the path given to execve with symbolic links left in, so a probe started
    // through a link reports beside the link, not beside its own binary.
    const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    const std::string report = std::string(started != nullptr ? started : argv[0]) + ".report";
    std::string text;
    for (int i = 1; i < argc; ++i)
        text += std::string("arg ") + argv[i] + "\n";

    // Listing the folder opens a descriptor of its own, which is left out by number. Link targets
    // are read only after the listing is closed.
    DIR* fds = opendir("/proc/self/fd");
    const int own = fds != nullptr ? dirfd(fds) : -1;
    std::vector<int> open;
    while (dirent* entry = fds != nullptr ? readdir(fds) : nullptr)
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
            open.push_back(std::atoi(entry->d_name));
    if (fds != nullptr)
        closedir(fds);
    for (const int fd : open)
        text += "fd " + std::to_string(fd) + " " + linkTarget("/proc/self/fd/" + std::to_string(fd)) + "\n";

    for (char** e = environ; *e != nullptr; ++e)
        text += std::string("env ") + *e + "\n";
    text += "pid " + std::to_string(getpid()) + "\n";
    text += "ppid " + std::to_string(getppid()) + "\n";
    text += "sid " + std::to_string(getsid(0)) + "\n";
    text += "uid " + std::to_string(getuid()) + " " + std::to_string(geteuid()) + "\n";
    text += "gid " + std::to_string(getgid()) + " " + std::to_string(getegid()) + "\n";
    gid_t groups[64];
    // With more than 64 groups getgroups returns -1, and the line then lists none.
    const int count = getgroups(64, groups);
    text += "groups";
    for (int i = 0; i < count; ++i)
        text += " " + std::to_string(groups[i]);
    text += "\n";
    text += "cwd " + linkTarget("/proc/self/cwd") + "\n";
    text += "sigblk " + statusLine("SigBlk:\t") + "\n";
    text += "sigign " + statusLine("SigIgn:\t") + "\n";

    // The reader polls for the final name, so the text is completed under another name and then
    // renamed.
    const std::string part = report + ".part";
    FILE* out = std::fopen(part.c_str(), "w");
    if (out == nullptr)
        return 1;
    std::fwrite(text.data(), 1, text.size(), out);
    if (std::fclose(out) != 0)
        return 1;
    return std::rename(part.c_str(), report.c_str()) == 0 ? 0 : 1;
}
