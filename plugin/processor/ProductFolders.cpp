/*
 * Turns a user's environment into the folder for a product's presets, and an install root into the
 * path of its manual. The environment is read into a User first, and the path functions work from
 * that value, so a caller can pass other folders instead. No path is checked for existence, and an
 * empty File means that no absolute base was found.
 */
#include "processor/ProductFolders.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace
{
juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

// A value is used only as an absolute path: a relative one would depend on the host's working folder.
bool isAbsolute (const juce::String& path)
{
    return path.startsWithChar ('/');
}

juce::String passwordHome()
{
    // sysconf answers -1 when it has no limit to report; 16384 bytes are used then, so a negative
    // number never becomes the vector's size.
    long size = ::sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer ((size_t) (size > 0 ? size : 16384));
    struct passwd entry {};
    // getpwuid_r also returns 0 when the user has no entry, and leaves this null.
    struct passwd* found = nullptr;
    if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr)
        return {};
    return juce::String::fromUTF8 (found->pw_dir);
}
}

ProductFolders::User ProductFolders::User::fromEnvironment()
{
    User user;
    user.home = environment ("HOME");
    // An unset HOME arrives as an empty string and fails this test just as a relative path does.
    if (! isAbsolute (user.home))
        user.home = passwordHome();
    user.dataHome = environment ("XDG_DATA_HOME");
    return user;
}

juce::File ProductFolders::dataFolder (const User& user)
{
    if (isAbsolute (user.dataHome))
        return juce::File (user.dataHome);
    if (isAbsolute (user.home))
        return juce::File (user.home).getChildFile (".local/share");
    return {};
}

juce::File ProductFolders::presetFolder (const juce::String& product, const User& user)
{
#if JUCE_MAC
    juce::ignoreUnused (user);
    return juce::File ("/Library/Application Support").getChildFile (maker).getChildFile (product).getChildFile ("Presets");
#else
    const auto data = dataFolder (user);
    if (data == juce::File())
        return {};
    return data.getChildFile (maker).getChildFile (product).getChildFile ("Presets");
#endif
}

juce::File ProductFolders::manualFile (const juce::String& product, const juce::File& root)
{
#if JUCE_MAC
    const auto folder = root.getChildFile ("Applications");
#else
    const auto folder = root.getChildFile ("usr/local/share/doc");
#endif
    return folder.getChildFile (maker).getChildFile (product).getChildFile (product + " Manual.pdf");
}
