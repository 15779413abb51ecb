/*
 * Runs a shell script from a private copy and waits for it to end. run checks the request, lets
 * PrivateCopy create a randomly named folder and write the script into it, then spawns the shell
 * with the copy's path, the arguments and an environment built here. The copy object lives until
 * run returns, after the wait, so the folder is not taken away while the shell still reads from
 * it.
 */
#include "KWScriptRunner.h"

#include "KWFd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

const char* const KWScriptRunner::searchPath = "/usr/sbin:/usr/bin:/sbin:/bin";

namespace
{
constexpr mode_t privateMode = 0700;
constexpr int permissionBits = 07777;
constexpr int nameAttempts = 8;
constexpr int walkDescriptors = 16;
constexpr const char* privatePrefix = "qdscript-";

// Nobody but root (and this process's user) may rename or replace entries of the base: it is
// theirs and not writable by others, or a sticky folder of root's.
bool baseIsSafe(int fd)
{
    // A root-owned folder with mode 01777 passes because the sticky bit keeps users from renaming
    // each other's entries; root's folder with 0775 and no sticky bit fails.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const bool ours = st.st_uid == 0 || st.st_uid == geteuid();
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return ours && (!othersWrite || (st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0));
}

std::string randomName()
{
    // Eight random bytes become 16 hex digits after the prefix; a short or failed read gives an
    // empty name, which make takes as a failure.
    unsigned char bytes[8];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return {};
    std::string name = privatePrefix;
    char hex[3];
    for (const unsigned char b : bytes)
    {
        std::snprintf(hex, sizeof hex, "%02x", b);
        name += hex;
    }
    return name;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

// The private folder: made for one run, holding the one copy of the script.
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

    bool make(const KWScriptRunner::Script& script)
    {
        KWFd base{open(script.privateBase.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (base.fd < 0 || !baseIsSafe(base.fd))
            return false;
        std::string name;
        for (int attempt = 0; attempt < nameAttempts && folderPath.empty(); ++attempt)
        {
            name = randomName();
            if (name.empty())
                return false;
            // mkdirat does not take over an existing entry: a taken name gives EEXIST and another
            // try, any other error gives up. folderPath is set at once so that the destructor
            // cleans up if a later step fails.
            if (mkdirat(base.fd, name.c_str(), privateMode) == 0)
                folderPath = script.privateBase + "/" + name;
            else if (errno != EEXIST)
                return false;
        }
        if (folderPath.empty())
            return false;
        KWFd folder{openat(base.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        struct stat st;
        // Any bit beyond 0700 refuses the folder: one that inherited the set-group-ID bit, 02700,
        // leaves 02000 here.
        if (folder.fd < 0 || fstat(folder.fd, &st) != 0 || st.st_uid != geteuid()
            || (st.st_mode & permissionBits & ~privateMode) != 0)
            return false;
        KWFd file{openat(folder.fd, script.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateMode)};
        if (file.fd < 0)
            return false;
        for (size_t done = 0; done < script.size;)
        {
            // write may accept only part of the data, so done advances by what was taken; an empty
            // script skips the loop and leaves an empty file.
            const ssize_t n = write(file.fd, script.content + done, script.size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        if (fstat(file.fd, &st) != 0 || static_cast<size_t>(st.st_size) != script.size || close(file.fd) != 0)
        {
            file.fd = -1;
            return false;
        }
        file.fd = -1;
        scriptPath = folderPath + "/" + script.name;
        return true;
    }

    const std::string& path() const { return scriptPath; }

private:
    std::string folderPath;
    std::string scriptPath;
};
} // namespace

bool KWScriptRunner::run(const Script& script)
{
    if ((script.content == nullptr && script.size > 0) || script.name.empty() || script.name.find('/') != std::string::npos
        || script.workingFolder < 0)
        return false;
    PrivateCopy copy;
    if (!copy.make(script))
        return false;

    // These pointers borrow from copy and script, so both must stay unchanged until the shell is
    // spawned.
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
    char* envp[] = {const_cast<char*>(path.c_str()), const_cast<char*>(home.c_str()),
                    const_cast<char*>(user.c_str()), lang, nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    pid_t child = -1;
    // The folder change happens in the child alone; this process keeps its own working folder.
    const bool started = posix_spawn_file_actions_addfchdir_np(&actions, script.workingFolder) == 0
                         && posix_spawn(&child, script.shell.c_str(), &actions, nullptr, argv.data(), envp) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}
