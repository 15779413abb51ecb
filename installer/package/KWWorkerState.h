#pragma once

#include "InstallerModel.h"
#include "KWErrorText.h"
#include "KWInstallContext.h"

#include <atomic>
#include <cstdint>
#include <string>

// What a worker page shares with its worker. The worker writes status and percent; it publishes
// the model and its error texts before it stores its final status (release), and the page reads
// them only after it has seen that status (acquire).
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
    // This run's failure: for Initialize the verifier's texts of the package that stopped the
    // read, for Install the texts of the package marked failed; empty when nothing failed.
    KWErrorText lastError;
    // Raised by the application to stop the Install worker between two nodes.
    std::atomic<bool> stopRequested{false};
};
