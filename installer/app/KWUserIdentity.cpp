/*
 * Reads accounts from the system's user database and finds the one behind a privileged start.
 * invokingUser() takes a uid from the environment and has lookUp() turn it into a full record,
 * whose strings are copied so that nothing points into the lookup buffer afterwards.
 */
#include "KWUserIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace
{
std::optional<KWUserIdentity> fromEntry(const passwd* entry)
{
    if (entry == nullptr)
        return std::nullopt;
    KWUserIdentity user;
    user.uid = entry->pw_uid;
    user.gid = entry->pw_gid;
    user.name = entry->pw_name != nullptr ? entry->pw_name : "";
    user.home = entry->pw_dir != nullptr ? entry->pw_dir : "";
    int count = 32;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // When the array is too small the call fails and puts the needed number in count: with 40
    // groups the first call fails at 32, count becomes 40 and the second call has room.
    if (getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0)
    {
        groups.resize(static_cast<size_t>(count));
        if (getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0)
            count = 0;
    }
    groups.resize(static_cast<size_t>(count));
    // Falls back to the primary group, so the list handed on always has an entry.
    user.groups = groups.empty() ? std::vector<gid_t>{user.gid} : groups;
    return user;
}
} // namespace

std::optional<KWUserIdentity> KWUserIdentity::lookUp(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // An unknown uid is not an error here: the call returns 0 with a null result, which fromEntry
    // turns into nullopt.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) != 0)
        return std::nullopt;
    return fromEntry(result);
}

std::optional<KWUserIdentity> KWUserIdentity::invokingUser()
{
    // PKEXEC_UID comes first; a missing or unusable value moves on to SUDO_UID.
    for (const char* variable : {"PKEXEC_UID", "SUDO_UID"})
    {
        const char* text = std::getenv(variable);
        if (text == nullptr || *text == '\0')
            continue;
        char* end = nullptr;
        errno = 0;
        const unsigned long uid = std::strtoul(text, &end, 10);
        // The whole text must be a number: "1000x" leaves end at the 'x' and is skipped.
        if (errno != 0 || *end != '\0' || uid == 0)
            continue;
        if (auto user = lookUp(static_cast<uid_t>(uid)))
            return user;
    }
    return std::nullopt;
}
