#include "gui/DesktopOpener.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

juce::String DesktopOpener::findExecutable (const juce::String& program)
{
    if (program.isEmpty())
        return {};

    const auto isExecutableFile = [] (const juce::String& path)
    {
        const juce::File f (path);
        return f.existsAsFile() && access (path.toRawUTF8(), X_OK) == 0;
    };

    if (program.containsChar ('/'))
        return juce::File::isAbsolutePath (program) && isExecutableFile (program) ? program : juce::String();

    const auto* path = getenv ("PATH");
    juce::StringArray dirs;
    dirs.addTokens (path != nullptr ? juce::String::fromUTF8 (path) : juce::String ("/usr/local/bin:/usr/bin:/bin"), ":", {});

    for (auto& dir : dirs)
    {
        // An empty entry or a relative one would search the host's working folder.
        if (! juce::File::isAbsolutePath (dir))
            continue;

        const auto candidate = juce::File (dir).getChildFile (program).getFullPathName();

        if (isExecutableFile (candidate))
            return candidate;
    }

    return {};
}

bool DesktopOpener::open (const juce::String& url, const juce::String& opener)
{
    const juce::URL parsed (url);
    const auto scheme = parsed.getScheme();

    if (! (scheme == "https" || scheme == "file") || url.containsAnyOf ("\r\n") || url.containsChar (0))
        return false;

    const auto executable = findExecutable (opener);

    if (executable.isEmpty())
        return false;

    // Everything the children need is prepared here: between fork and exec only calls that are
    // safe in a child of a threaded process are made.
    const std::string program = executable.toStdString();
    const std::string argument = url.toStdString();
    char* const argv[] = { const_cast<char*> (program.c_str()), const_cast<char*> (argument.c_str()), nullptr };

    const auto child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        // The first child only starts the opener and ends, so the opener belongs to init and
        // the host never has a child of ours to reap.
        setsid();
        const auto opened = fork();

        if (opened == 0)
        {
            execve (argv[0], argv, environ);
            _exit (127);
        }

        _exit (opened < 0 ? 1 : 0);
    }

    int status = 0;

    while (waitpid (child, &status, 0) < 0)
    {
        // A host that ignores SIGCHLD has its children reaped by the system: the status is gone,
        // and the start of the opener cannot be told apart from its failure; take it as started.
        if (errno == ECHILD)
            return true;
        if (errno != EINTR)
            return false;
    }

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
