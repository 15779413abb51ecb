#pragma once

#include <string>
#include <vector>

// Where a program is looked for, on the search path the started program itself gets (not the
// caller's). Empty and relative entries are skipped: they would search the caller's working
// folder.
class ProgramSearch
{
public:
    // Used when the environment holds no PATH.
    static constexpr const char* defaultPath = "/usr/local/bin:/usr/bin:/bin";

    // The files to try for program, in order: a name with a slash as it stands when it is
    // absolute (none when relative), otherwise the name in each absolute folder of searchPath.
    static std::vector<std::string> candidates(const std::string& program, const std::string& searchPath);
    // The first candidate that is an executable file for this process; empty when none is.
    static std::string find(const std::string& program, const std::string& searchPath);
    // The value of PATH in a list of NAME=VALUE entries; defaultPath when there is none.
    static std::string searchPathOf(const std::vector<std::string>& environment);
};
