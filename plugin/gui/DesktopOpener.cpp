#include "gui/DesktopOpener.h"

#include "DetachedLauncher.h"
#include "OpenerEnvironment.h"
#include "ProgramSearch.h"

extern char** environ;

juce::String DesktopOpener::findExecutable (const juce::String& program)
{
    const auto* path = getenv ("PATH");
    return juce::String::fromUTF8 (ProgramSearch::find (program.toStdString(), path != nullptr ? path : ProgramSearch::defaultPath).c_str());
}

bool DesktopOpener::open (const juce::String& url, const juce::String& opener)
{
    const juce::URL parsed (url);
    const auto scheme = parsed.getScheme();

    if (! (scheme == "https" || scheme == "file") || url.containsAnyOf ("\r\n") || url.containsChar (0))
        return false;

    // The opener and the browser it starts get the desktop's variables of the host's
    // environment and none of its descriptors; the opener is searched on that same PATH.
    DetachedLauncher::Request request;
    request.arguments = { opener.toStdString(), url.toStdString() };
    request.environment = OpenerEnvironment::from (environ);
    return DetachedLauncher::launch (request).started();
}
