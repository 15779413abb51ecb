#pragma once

#include <atomic>
#include <optional>
#include <string>

// Where and for whom packages are installed. The product installs below "/" for the
// environment's user; tests put everything below a temporary folder.
struct KWInstallContext
{
    std::string installRoot = "/";
    std::optional<std::string> userName; // unset: USER, else "root"
    std::optional<std::string> homeDir;  // unset: HOME, else empty
    // Checked between nodes; when raised the package stops there and fails.
    const std::atomic<bool>* stopRequested = nullptr;

    // The folder below the install root.
    std::string resolve(const std::string& folder) const
    {
        if (installRoot.empty() || installRoot == "/")
            return folder;
        std::string root = installRoot;
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        return folder.empty() || folder.front() != '/' ? root + "/" + folder : root + folder;
    }
};
