/*
 * Turns the text report a started probe leaves on disk into fields that tests can compare. It
 * polls until the report appears, reads each line as a key and a value, then deletes the file so
 * that the same program path can be used for another launch. A timeout gives a default report with
 * valid still false.
 */
#include "ProbeReport.h"

#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

ProbeReport ProbeReport::waitFor(const std::string& program, std::chrono::milliseconds timeout)
{
    const std::string path = program + ".report";
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (access(path.c_str(), F_OK) != 0)
    {
        if (std::chrono::steady_clock::now() > end)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ProbeReport r;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        // Only the first blank splits the line, so values keep their own blanks: "arg a b" gives
        // "arg" and "a b".
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        std::istringstream numbers(value);
        if (key == "arg")
            r.arguments.push_back(value);
        else if (key == "fd")
        {
            int fd = -1;
            numbers >> fd;
            std::string target;
            // For "fd 0 /dev/null" the number is already read; ws skips the blank and getline
            // takes the rest.
            std::getline(numbers >> std::ws, target);
            r.descriptors[fd] = target;
        }
        else if (key == "env")
            r.environment.push_back(value);
        else if (key == "pid")
            numbers >> r.pid;
        else if (key == "ppid")
            numbers >> r.ppid;
        else if (key == "sid")
            numbers >> r.sid;
        else if (key == "uid")
            numbers >> r.uid >> r.euid;
        else if (key == "gid")
            numbers >> r.gid >> r.egid;
        else if (key == "groups")
            for (long g; numbers >> g;)
                r.groups.insert(g);
        else if (key == "cwd")
            r.workingFolder = value;
        else if (key == "sigblk")
            r.blockedSignals = value;
        else if (key == "sigign")
            r.ignoredSignals = value;
    }
    unlink(path.c_str());
    // pid starts at 0, which getpid does not return, so a nonzero value means the pid line was
    // read.
    r.valid = r.pid != 0;
    return r;
}

std::set<int> ProbeReport::descriptorNumbers() const
{
    std::set<int> numbers;
    for (const auto& [fd, target] : descriptors)
        numbers.insert(fd);
    return numbers;
}
