#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

// What the launch probe wrote about itself (LaunchProbe.cpp).
struct ProbeReport
{
    std::vector<std::string> arguments;
    std::map<int, std::string> descriptors; // number → what it points at
    std::vector<std::string> environment;   // NAME=VALUE, in the program's order
    long pid = 0, ppid = 0, sid = 0;
    long uid = -1, euid = -1, gid = -1, egid = -1;
    std::set<long> groups;
    std::string workingFolder;
    std::string blockedSignals, ignoredSignals; // hexadecimal masks

    bool valid = false;

    // Waits for "<program>.report" (the probe started as program) and reads it, removing it.
    static ProbeReport waitFor(const std::string& program, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::set<int> descriptorNumbers() const;
};
