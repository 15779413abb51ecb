#pragma once

#include "KWUserIdentity.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts a program without waiting for it, as another user when one is given.
class KWLinkLauncher
{
public:
    virtual ~KWLinkLauncher() = default;
    // arguments[0] is searched on the PATH of environment, which holds all the program gets.
    virtual bool launch(const std::vector<std::string>& arguments, const KWUserIdentity* asUser,
                        const std::vector<std::string>& environment) = 0;
};

// The shared detached start (DetachedLauncher): the program searched on the PATH it is given,
// only descriptors 0 to 2, reparented at once and never waited for.
class KWForkLauncher : public KWLinkLauncher
{
public:
    bool launch(const std::vector<std::string>& arguments, const KWUserIdentity* asUser,
                const std::vector<std::string>& environment) override;
};

// Opens web links with the desktop's opener, xdg-open, for the user at the screen. A
// privileged installer hands the link to that user's opener and never opens a browser as root.
class KWUrlOpener
{
public:
    KWUrlOpener(KWLinkLauncher& launcher, uid_t effectiveUser, std::optional<KWUserIdentity> invokingUser);

    // An http or https link with a host and nothing a link cannot hold (blanks, quotes,
    // control characters).
    static bool isOpenableURL(const std::string& url);
    // The environment the opener gets: the desktop allow-list of this process's own; for a
    // privileged copy acting for a user, that user's home, name and runtime folder in place of
    // root's, and the standard search path.
    static std::vector<std::string> openerEnvironment(const KWUserIdentity* user);

    bool open(const std::string& url);

private:
    KWLinkLauncher& launcher;
    uid_t effectiveUser;
    std::optional<KWUserIdentity> invokingUser;
};
