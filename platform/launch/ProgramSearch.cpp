/*
 * Turns a program name and a colon-separated search path into absolute file names, and picks the
 * first that can be run.
 */
#include "ProgramSearch.h"

#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> ProgramSearch::candidates(const std::string& program, const std::string& searchPath)
{
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return program.front() == '/' ? std::vector<std::string>{program} : std::vector<std::string>{};
    std::vector<std::string> files;
    size_t start = 0;
    // With <=, an empty path still gets one pass, whose empty folder is skipped. For program
    // "app", "/usr/bin:bin:/opt/" gives /usr/bin/app and /opt/app.
    while (start <= searchPath.size())
    {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos)
            end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/')
        {
            if (folder.back() != '/')
                folder += '/';
            files.push_back(folder + program);
        }
        start = end + 1;
    }
    return files;
}

std::string ProgramSearch::find(const std::string& program, const std::string& searchPath)
{
    for (const std::string& file : candidates(program, searchPath))
    {
        struct stat st{};
        // Folders can carry the execute bit too, hence the regular file test; stat follows
        // symbolic links, so a link to a program counts.
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
            return file;
    }
    return {};
}

std::string ProgramSearch::searchPathOf(const std::vector<std::string>& environment)
{
    // The first PATH entry wins, even when its value is empty.
    for (const std::string& entry : environment)
        if (entry.compare(0, 5, "PATH=") == 0)
            return entry.substr(5);
    return defaultPath;
}
