#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A user account as the system knows it.
struct KWUserIdentity
{
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    std::string home;
    std::vector<gid_t> groups;

    static std::optional<KWUserIdentity> lookUp(uid_t uid);
    // The user who asked for the privileged start (pkexec's or sudo's note of the caller),
    // when it is not root.
    static std::optional<KWUserIdentity> invokingUser();
};
