#pragma once

#include <string>
#include <string_view>
#include <vector>

// The environment a desktop opener (xdg-open, and the browser or viewer it starts) is given:
// what it needs to reach the user's session and to speak the user's language, and nothing else
// of the caller's (no LD_* or other loader settings, no host or installer variables, no
// secrets a host happens to hold). Allowed:
//   PATH, HOME, USER, LOGNAME, BROWSER                      the user and the programs to run
//   LANG, LANGUAGE, LC_*                                     language and formats
//   DISPLAY, WAYLAND_DISPLAY, XAUTHORITY                     the screen
//   DBUS_SESSION_BUS_ADDRESS, DESKTOP_SESSION, XDG_RUNTIME_DIR,
//   XDG_CURRENT_DESKTOP, XDG_SESSION_DESKTOP, XDG_SESSION_TYPE   the session and its desktop
//   XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_STATE_HOME,
//   XDG_DATA_DIRS, XDG_CONFIG_DIRS                           where desktop files and settings are
class OpenerEnvironment
{
public:
    static bool isAllowed(std::string_view name);
    // Names whose values belong to one user: a caller that starts the opener for another user
    // drops these and sets that user's own.
    static bool isPerUser(std::string_view name);

    // The allowed entries of source (NAME=VALUE strings ending in a null, such as environ), in
    // their order, with PATH set to ProgramSearch::defaultPath when source has none.
    static std::vector<std::string> from(const char* const* source);
    // Sets NAME=value in place of an entry of that name, or adds it at the end.
    static void set(std::vector<std::string>& environment, std::string_view name, const std::string& value);
    static void remove(std::vector<std::string>& environment, std::string_view name);

    // The name of a NAME=VALUE entry (the whole entry when it has no "=").
    static std::string_view nameOf(std::string_view entry);
};
