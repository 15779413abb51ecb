#pragma once

#include "InstallerModel.h"
#include "KWInstallContext.h"

#include <atomic>
#include <cstdint>
#include <string>

// What a worker page shares with its worker. The worker writes status and percent; it publishes
// the model before it stores its final status (release), and the page reads the model only after
// it has seen that status (acquire).
struct KWWorkerState
{
    enum : int32_t
    {
        running = 1,
        done = 2,
        error = 3,
    };

    std::atomic<int32_t> status{running};
    std::atomic<int32_t> percent{0};
    InstallerModel* model = nullptr; // not owned
    std::string bundlePath;          // empty: the application's own bundle
    KWInstallContext context;
    // Raised by the application to stop the Install worker between two nodes.
    std::atomic<bool> stopRequested{false};
};
