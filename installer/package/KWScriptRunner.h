#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Runs a package script with the shell as root. The shell reads the script from a private copy
// (a folder of its own with mode 0700, made for this run and removed after it), never from the
// install tree, where whoever can write the folder could swap the file between its writing and
// its run. The script starts in the tree folder that holds it, with a small fixed environment.
class KWScriptRunner
{
public:
    struct Script
    {
        const unsigned char* content = nullptr;
        size_t size = 0;
        std::string name;           // the script's file name (its last path component)
        int workingFolder = -1;     // open folder the script starts in; not owned
        std::vector<std::string> arguments; // after the script's path
        std::string user;           // USER
        std::string home;           // HOME
        std::string shell = "/bin/sh";
        std::string privateBase = "/tmp"; // where the private copy's folder is made
    };

    // The search path a script gets; nothing of the caller's environment reaches it.
    static const char* const searchPath;

    // True once the shell has run the script (its exit status is not examined); false when it
    // could not be started: no private copy, no shell, no working folder.
    static bool run(const Script& script);
};
