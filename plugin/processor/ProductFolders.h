#pragma once

#include <juce_core/juce_core.h>

// Where the plug-in looks for its presets and its manual. On Linux a user's presets live below
// the user's data folder (the XDG base directory rule) and the manual where the installer puts
// documentation for everyone, below /usr/local; Apple builds keep the macOS places.
class ProductFolders
{
public:
    // The two environment values the user's data folder is made of.
    struct User
    {
        juce::String home;     // $HOME, else the password database's home folder
        juce::String dataHome; // $XDG_DATA_HOME as set: may be empty or relative, and is then not used

        static User fromEnvironment();
    };

    static constexpr const char* maker = "Ostrevan";

    // <data folder>/Ostrevan/<product>/Presets, the data folder being $XDG_DATA_HOME when it is an
    // absolute path, else $HOME/.local/share; File() when neither is absolute. Apple builds:
    // /Library/Application Support/Ostrevan/<product>/Presets for every user.
    static juce::File presetFolder (const juce::String& product, const User& user);

    // The user's data folder as above; File() when there is none.
    static juce::File dataFolder (const User& user);

    // <root>/usr/local/share/doc/Ostrevan/<product>/<product> Manual.pdf; Apple builds:
    // <root>/Applications/Ostrevan/<product>/<product> Manual.pdf. The root is "/" on a running
    // system and an install root in tests.
    static juce::File manualFile (const juce::String& product, const juce::File& root = juce::File ("/"));
};
