#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts a program detached from the caller and does not wait for it: an argument vector and
// no shell; the program searched on the PATH of the environment it is given; that environment
// and nothing else; only descriptors 0 to 2 (standard input and output on /dev/null, standard
// error the caller's); signals unblocked and at their defaults; its own session. It is started
// through an intermediate child that ends at once, so the program belongs to init and the
// caller (a host, the installer) never has a child of ours to reap. Whether the program could
// be started comes back through a close-on-exec pipe: every failure up to the exec is
// reported, with the system's reason.
class DetachedLauncher
{
public:
    // The account the program runs as, for a privileged caller that acts for a user.
    struct Account
    {
        uid_t uid = 0;
        gid_t gid = 0;
        std::vector<gid_t> groups;
    };

    struct Request
    {
        std::vector<std::string> arguments;   // arguments[0] is the program
        std::vector<std::string> environment; // NAME=VALUE: all that the program gets
        std::optional<Account> account;       // none: the caller's own
        std::string workingFolder;            // empty: the caller's; "/" when it cannot be entered
    };

    enum class Outcome
    {
        started,
        invalid,        // no program, or a relative path with a slash
        notFound,       // in none of the search path's folders
        notExecutable,  // found, but the system would not run it (error says why)
        accountRefused, // the switch to the account failed, or left root rights behind
        systemFailure,  // no pipe or no fork
    };

    struct Result
    {
        Outcome outcome = Outcome::invalid;
        int error = 0; // errno of the failing call
        bool started() const { return outcome == Outcome::started; }
    };

    static Result launch(const Request& request);
};
