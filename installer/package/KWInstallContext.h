#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

// Where and for whom packages are installed. The product installs below "/" for the
// environment's user; tests put everything below a temporary folder.
struct KWInstallContext
{
    std::string installRoot = "/";
    std::optional<std::string> userName; // unset: USER, else "root"
    std::optional<std::string> homeDir;  // unset: HOME, else empty
    // Checked between nodes and while a script runs; when raised the package stops there and
    // fails. A running script first gets scriptStopGrace to end, then its process group is ended.
    const std::atomic<bool>* stopRequested = nullptr;
    // The shell that runs package scripts, and where their private folders are made.
    std::string shell = "/bin/sh";
    std::string scriptFolder = "/tmp";
    // A script still running after this long is ended and fails its package.
    std::chrono::milliseconds scriptTimeLimit = std::chrono::minutes(10);
    std::chrono::milliseconds scriptStopGrace = std::chrono::seconds(3);

    std::string user() const { return userName ? *userName : environmentOr("USER", "root"); }
    std::string home() const { return homeDir ? *homeDir : environmentOr("HOME", ""); }

    // The folder below the install root, as it is shown in error texts.
    std::string resolve(const std::string& folder) const
    {
        if (installRoot.empty() || installRoot == "/")
            return folder;
        std::string root = installRoot;
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        return folder.empty() || folder.front() != '/' ? root + "/" + folder : root + folder;
    }

private:
    static std::string environmentOr(const char* name, const char* fallback)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? std::string(value) : std::string(fallback);
    }
};
