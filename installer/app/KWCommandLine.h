#pragma once

#include <optional>
#include <string>

// The installer's options. The product starts without any; tests point it at a private install
// root, user and home folder and let it report the pages it shows.
struct KWCommandLine
{
    std::string installRoot = "/";
    std::optional<std::string> userName;
    std::optional<std::string> homeDir;
    bool reportPages = false;
    bool help = false;
    std::string error; // not empty when the arguments could not be read

    static KWCommandLine parse(int argc, const char* const* argv);
    static const char* usage();
};
