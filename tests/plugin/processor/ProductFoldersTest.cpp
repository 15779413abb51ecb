/*
 * Pins the exact paths of the preset folder and the manual, with one set of tests for Apple builds
 * and another for other systems. The preset path is worked out from a User value holding a home
 * and a data folder, so path rules can be checked with invented users. Reading the real user is
 * tested apart, with ScopedEnvironment changing the variables for one block.
 */
#include "processor/ProductFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace
{
const juce::String product = "drosvel audio tavro";

// Sets an environment value for one scope and puts the old one back.
struct ScopedEnvironment
{
    // Keeps the pointer n, not a copy, so the name must outlive the object; string literals do. A
    // null value removes the variable.
    ScopedEnvironment (const char* n, const char* value) : name (n)
    {
        // Copied into a std::string before the change, because setenv may overwrite the text
        // getenv points to.
        if (const char* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }
    ~ScopedEnvironment()
    {
        // An empty optional means the variable did not exist, which is not the same as existing
        // with empty text, so it is removed again.
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }
    const char* name;
    std::optional<std::string> previous;
};
}

#if ! JUCE_MAC
TEST (ProductFolders, PresetFolderLiesBelowTheUsersDataFolder)
{
    // An absolute data folder wins over home, and a trailing slash changes nothing. When neither
    // is absolute, as with "ana" and "data", there is no folder.
    const struct
    {
        const char* home;
        const char* dataHome;
        const char* expected; // "" for no folder
    } cases[] = {
        { "/home/ana", "", "/home/ana/.local/share/Ostrevan/drosvel audio tavro/Presets" },
        { "/home/ana/", "", "/home/ana/.local/share/Ostrevan/drosvel audio tavro/Presets" },
        { "/home/ana", "/srv/data/ana", "/srv/data/ana/Ostrevan/drosvel audio tavro/Presets" },
        { "/home/ana", "/srv/data/ana/", "/srv/data/ana/Ostrevan/drosvel audio tavro/Presets" },
        // A relative data folder is not used, as the base directory rule says.
        { "/home/ana", "data", "/home/ana/.local/share/Ostrevan/drosvel audio tavro/Presets" },
        { "", "/srv/data/ana", "/srv/data/ana/Ostrevan/drosvel audio tavro/Presets" },
        { "", "", "" },
        { "ana", "data", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.home) + " | " + c.dataHome);
        ProductFolders::User user;
        user.home = c.home;
        user.dataHome = c.dataHome;
        const auto folder = ProductFolders::presetFolder (product, user);
        // A default juce::File has an empty path, which is how "no folder" matches the expected
        // "".
        EXPECT_EQ (folder.getFullPathName(), juce::String (c.expected));
    }
}

TEST (ProductFolders, TheUserComesFromTheEnvironment)
{
    {
        ScopedEnvironment home ("HOME", "/home/ana");
        ScopedEnvironment data ("XDG_DATA_HOME", "/srv/data/ana");
        const auto user = ProductFolders::User::fromEnvironment();
        EXPECT_EQ (user.home, "/home/ana");
        EXPECT_EQ (user.dataHome, "/srv/data/ana");
    }
    {
        // Without a usable HOME the password database names the home folder.
        ScopedEnvironment home ("HOME", nullptr);
        ScopedEnvironment data ("XDG_DATA_HOME", nullptr);
        // Asks for the account running the test, so the expected home holds on any machine.
        const auto* entry = ::getpwuid (::getuid());
        ASSERT_NE (entry, nullptr);
        const auto user = ProductFolders::User::fromEnvironment();
        EXPECT_EQ (user.home, juce::String (entry->pw_dir));
        EXPECT_TRUE (user.dataHome.isEmpty());
        EXPECT_EQ (ProductFolders::presetFolder (product, user).getFullPathName(),
                   juce::File (entry->pw_dir).getChildFile (".local/share/Ostrevan/drosvel audio tavro/Presets").getFullPathName());
    }
}

TEST (ProductFolders, TheManualIsWhereTheDocumentationIsInstalled)
{
    EXPECT_EQ (ProductFolders::manualFile (product).getFullPathName(),
               "/usr/local/share/doc/Ostrevan/drosvel audio tavro/drosvel audio tavro Manual.pdf");
    // The install root goes in front of the whole absolute path, including its /usr/local part.
    EXPECT_EQ (ProductFolders::manualFile (product, juce::File ("/tmp/install root")).getFullPathName(),
               "/tmp/install root/usr/local/share/doc/Ostrevan/drosvel audio tavro/drosvel audio tavro Manual.pdf");
}
#else
TEST (ProductFolders, AppleBuildsKeepTheMacPlaces)
{
    ProductFolders::User user;
    // Set but absent from the expected path: on a Mac the presets lie in the system-wide Library.
    user.home = "/Users/ana";
    EXPECT_EQ (ProductFolders::presetFolder (product, user).getFullPathName(),
               "/Library/Application Support/Ostrevan/drosvel audio tavro/Presets");
    EXPECT_EQ (ProductFolders::manualFile (product).getFullPathName(),
               "/Applications/Ostrevan/drosvel audio tavro/drosvel audio tavro Manual.pdf");
}
#endif
