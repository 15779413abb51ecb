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
    // arguments[0] is searched on PATH; environment holds NAME=VALUE entries for the program.
    virtual bool launch(const std::vector<std::string>& arguments, const KWUserIdentity* asUser,
                        const std::vector<std::string>& environment) = 0;
};

// Detached start through fork and exec: the program is reparented at once and never waited for.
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
    // The environment the opener gets: the display and the user's own home and name.
    static std::vector<std::string> openerEnvironment(const KWUserIdentity* user);

    bool open(const std::string& url);

private:
    KWLinkLauncher& launcher;
    uid_t effectiveUser;
    std::optional<KWUserIdentity> invokingUser;
};
