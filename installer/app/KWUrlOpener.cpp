#include "KWUrlOpener.h"

#include "DetachedLauncher.h"
#include "OpenerEnvironment.h"
#include "ProgramSearch.h"

#include <cctype>
#include <cstring>
#include <iostream>

extern char** environ;

KWUrlOpener::KWUrlOpener(KWLinkLauncher& linkLauncher, uid_t euid, std::optional<KWUserIdentity> caller)
    : launcher(linkLauncher), effectiveUser(euid), invokingUser(std::move(caller))
{
}

bool KWUrlOpener::isOpenableURL(const std::string& url)
{
    size_t hostStart = 0;
    auto startsWith = [&url](const char* prefix) {
        const std::string p(prefix);
        if (url.size() < p.size())
            return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i])
                return false;
        return true;
    };
    if (startsWith("https://"))
        hostStart = 8;
    else if (startsWith("http://"))
        hostStart = 7;
    else
        return false;
    if (url.size() > 2048 || hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '.'
        || url[hostStart] == '-')
        return false;
    for (const char c : url)
    {
        const auto u = static_cast<unsigned char>(c);
        // Bytes outside printable ASCII are refused as well, so a link with other letters has to
        // arrive already encoded.
        if (u <= 0x20 || u >= 0x7F)
            return false;
        if (c == '"' || c == '\'' || c == '`' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '{'
            || c == '}' || c == '|')
            return false;
    }
    return true;
}

std::vector<std::string> KWUrlOpener::openerEnvironment(const KWUserIdentity* user)
{
    std::vector<std::string> environment = OpenerEnvironment::from(environ);
    if (user == nullptr)
        return environment;
    // The opener runs as the user at the screen: nothing of root's own is handed on.
    for (auto it = environment.begin(); it != environment.end();)
        it = OpenerEnvironment::isPerUser(OpenerEnvironment::nameOf(*it)) ? environment.erase(it) : it + 1;
    OpenerEnvironment::set(environment, "PATH", ProgramSearch::defaultPath);
    OpenerEnvironment::set(environment, "HOME", user->home);
    OpenerEnvironment::set(environment, "USER", user->name);
    OpenerEnvironment::set(environment, "LOGNAME", user->name);
    OpenerEnvironment::set(environment, "XDG_RUNTIME_DIR", "/run/user/" + std::to_string(user->uid));
    return environment;
}

bool KWUrlOpener::open(const std::string& url)
{
    if (!isOpenableURL(url))
        return false;
    const KWUserIdentity* asUser = nullptr;
    if (effectiveUser == 0)
    {
        // With root rights and no known ordinary user behind them, the link is not opened at all.
        if (!invokingUser || invokingUser->uid == 0)
            return false;
        asUser = &*invokingUser;
    }
    return launcher.launch({"xdg-open", url}, asUser, openerEnvironment(asUser));
}

bool KWForkLauncher::launch(const std::vector<std::string>& arguments, const KWUserIdentity* asUser,
                            const std::vector<std::string>& environment)
{
    DetachedLauncher::Request request;
    request.arguments = arguments;
    request.environment = environment;
    if (asUser != nullptr)
    {
        request.account = DetachedLauncher::Account{asUser->uid, asUser->gid, asUser->groups};
        request.workingFolder = asUser->home;
    }
    const DetachedLauncher::Result result = DetachedLauncher::launch(request);
    if (!result.started())
        std::cerr << "QDInstallationManager: could not start " << (arguments.empty() ? "" : arguments.front()) << ": "
                  << std::strerror(result.error) << "\n";
    return result.started();
}
