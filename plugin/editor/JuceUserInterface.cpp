#include "editor/JuceUserInterface.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The opener's full path, found before any fork so the child only has to exec.
juce::String findOnPath (const juce::String& program)
{
    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin"), ":", {});
    for (const auto& folder : folders)
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;
        const juce::File candidate (folder + "/" + program);
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }
    return {};
}

// Starts the command with an argument vector, never through a shell, detached from the host: an
// intermediate child starts it and ends at once, so nothing is left for the host to reap.
void launchDetached (const juce::StringArray& command)
{
    const auto executable = findOnPath (command[0]);
    if (executable.isEmpty())
        return;

    std::vector<std::string> args;
    for (const auto& a : command)
        args.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    const std::string path = executable.toStdString();

    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0)
    {
        ::setsid();
        if (::fork() == 0)
            ::execve (path.c_str(), argv.data(), environ);
        ::_exit (0);
    }
    while (::waitpid (child, nullptr, 0) < 0 && errno == EINTR) {}
}
} // namespace

JuceUserInterface::JuceUserInterface (juce::Component* anchorComponent) : anchor (anchorComponent) {}
JuceUserInterface::~JuceUserInterface() = default;

void JuceUserInterface::chooseFile (FileDialog kind, const juce::String& title, const juce::File& startFolder,
                                    const juce::String& pattern, std::function<void (const juce::File&)> onChosen)
{
    chooser = std::make_unique<juce::FileChooser> (title, startFolder, pattern, true, false);

    const int flags = kind == FileDialog::save
                          ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting
                          : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (flags, [done = std::move (onChosen)] (const juce::FileChooser& fc)
    {
        if (done != nullptr)
            done (fc.getResult());
    });
}

void JuceUserInterface::showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen)
{
    // The look is shared and held by the callback as well, so it outlives the open menu even when
    // this object goes first.
    juce::SharedResourcePointer<PresetMenuLookAndFeel> look;
    juce::PopupMenu shown (menu);
    shown.setLookAndFeel (&look.get());

    auto options = juce::PopupMenu::Options();
    if (anchor != nullptr)
        options = options.withTargetComponent (anchor.getComponent())
                      .withTargetScreenArea (juce::Rectangle<int> (1, 1).withPosition (juce::Desktop::getMousePosition()));

    shown.showMenuAsync (options, [look, done = std::move (onChosen)] (int id)
    {
        if (done != nullptr)
            done (id);
    });
}

void JuceUserInterface::showAlert (const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
}

void JuceUserInterface::openLink (const juce::URL& address)
{
    // Only web addresses: anything else would have the opener run whatever the text names.
    const auto text = address.toString (true);
    if (text.startsWithIgnoreCase ("https://") || text.startsWithIgnoreCase ("http://"))
        launchDetached ({ "xdg-open", text });
}

void JuceUserInterface::showInFileBrowser (const juce::File& folder)
{
    if (folder.isDirectory())
        launchDetached ({ "xdg-open", juce::URL (folder).toString (false) });
}

void JuceUserInterface::openDocument (const juce::File& document)
{
    // As a file: address, so the opener shows the document and never runs it.
    if (document.existsAsFile())
        launchDetached ({ "xdg-open", juce::URL (document).toString (false) });
}
