/*
 * Turns the argument vector into a KWCommandLine in one pass from left to right that stops at the
 * first bad argument and leaves a message in error. Options read before that point stay filled in,
 * so a caller has to look at error before using the rest. When an option is repeated, the last
 * value wins.
 */
#include "KWCommandLine.h"

#include <cstring>

KWCommandLine KWCommandLine::parse(int argc, const char* const* argv)
{
    KWCommandLine line;
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        std::string value;
        bool hasValue = false;
        // Only arguments that begin with "--" are split, and at the first "=": "--home=/a=b"
        // becomes "--home" with the value "/a=b".
        if (const size_t eq = argument.find('='); argument.rfind("--", 0) == 0 && eq != std::string::npos)
        {
            value = argument.substr(eq + 1);
            argument.erase(eq);
            hasValue = true;
        }
        // Without an "=" value this consumes the next argument by advancing i, even one that looks
        // like an option: "--user --help" sets the user name to "--help".
        auto takeValue = [&](std::string& out) {
            if (!hasValue)
            {
                if (i + 1 >= argc)
                    return false;
                value = argv[++i];
            }
            out = value;
            return true;
        };
        std::string text;
        if (argument == "--install-root")
        {
            // The empty test comes before front(), which is undefined on an empty string.
            if (!takeValue(text) || text.empty() || text.front() != '/')
            {
                line.error = "--install-root needs an absolute folder";
                return line;
            }
            line.installRoot = text;
        }
        else if (argument == "--user" || argument == "--home")
        {
            if (!takeValue(text) || text.empty())
            {
                line.error = argument + " needs a value";
                return line;
            }
            (argument == "--user" ? line.userName : line.homeDir) = text;
        }
        else if (argument == "--report-pages" && !hasValue)
            line.reportPages = true;
        else if ((argument == "--help" || argument == "-h") && !hasValue)
            line.help = true;
        else
        {
            // Flags given a value end up here too: "--help=1" is reported as "unknown option
            // --help", the value having been cut off above.
            line.error = "unknown option " + argument;
            return line;
        }
    }
    return line;
}

const char* KWCommandLine::usage()
{
    return "usage: QDInstallationManager [--install-root DIR] [--user NAME] [--home DIR] [--report-pages]\n"
           "  --install-root DIR  install below DIR instead of / (no administrator rights are asked for)\n"
           "  --user NAME         user name handed to the package scripts\n"
           "  --home DIR          home folder handed to the package scripts\n"
           "  --report-pages      print \"page N\" on standard output whenever a page is shown\n";
}
