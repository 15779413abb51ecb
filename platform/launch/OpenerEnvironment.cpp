/*
 * Builds and edits the environment handed to a desktop opener as a list of NAME=VALUE strings.
 * Entries are filtered by exact name or by locale prefix, and anything unlisted is dropped. The
 * list functions compare names through nameOf, so a value never affects a match.
 */
#include "OpenerEnvironment.h"

#include "ProgramSearch.h"

#include <algorithm>
#include <iterator>

namespace
{
// The groups of OpenerEnvironment.h, in its order.
constexpr std::string_view allowedNames[] = {
    "PATH", "HOME", "USER", "LOGNAME", "BROWSER",
    "LANG", "LANGUAGE",
    "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
    "DBUS_SESSION_BUS_ADDRESS", "DESKTOP_SESSION", "XDG_RUNTIME_DIR",
    "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "XDG_SESSION_TYPE",
    "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
    "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
};
constexpr std::string_view localePrefix = "LC_";

// Each of these is also in allowedNames, so from() lets the caller's own values through until they
// are replaced or removed.
constexpr std::string_view perUserNames[] = {
    "HOME", "USER", "LOGNAME", "BROWSER", "DBUS_SESSION_BUS_ADDRESS",
    "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
};

template <size_t N>
bool listed(std::string_view name, const std::string_view (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}
} // namespace

std::string_view OpenerEnvironment::nameOf(std::string_view entry)
{
    return entry.substr(0, entry.find('='));
}

bool OpenerEnvironment::isAllowed(std::string_view name)
{
    // The size test keeps out a bare "LC_"; "LC_ALL" passes.
    if (name.size() > localePrefix.size() && name.compare(0, localePrefix.size(), localePrefix) == 0)
        return true;
    return listed(name, allowedNames);
}

bool OpenerEnvironment::isPerUser(std::string_view name) { return listed(name, perUserNames); }

std::vector<std::string> OpenerEnvironment::from(const char* const* source)
{
    std::vector<std::string> environment;
    bool hasPath = false;
    for (const char* const* entry = source; entry != nullptr && *entry != nullptr; ++entry)
    {
        const std::string_view text(*entry);
        // Without this test nameOf would return the whole text, and a bare "HOME" would pass as an
        // allowed name.
        if (text.find('=') == std::string_view::npos)
            continue;
        const std::string_view name = nameOf(text);
        // A name given twice keeps its first value, as getenv reads it.
        const bool seen = std::any_of(environment.begin(), environment.end(),
                                      [name](const std::string& e) { return nameOf(e) == name; });
        if (seen || !isAllowed(name))
            continue;
        hasPath = hasPath || name == "PATH";
        environment.emplace_back(text);
    }
    // An empty "PATH=" in source counts as present, so the default is not added then.
    if (!hasPath)
        environment.push_back(std::string("PATH=") + ProgramSearch::defaultPath);
    return environment;
}

void OpenerEnvironment::set(std::vector<std::string>& environment, std::string_view name, const std::string& value)
{
    // Built in full before the list changes, so value may refer to a string inside environment.
    std::string entry(name);
    entry += '=';
    entry += value;
    // Only the first entry of that name is replaced, in its old position.
    for (std::string& e : environment)
        if (nameOf(e) == name)
        {
            e = std::move(entry);
            return;
        }
    environment.push_back(std::move(entry));
}

void OpenerEnvironment::remove(std::vector<std::string>& environment, std::string_view name)
{
    // Unlike set, this takes out every entry of that name; with no match the list stays as it is.
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [name](const std::string& e) { return nameOf(e) == name; }),
                      environment.end());
}
