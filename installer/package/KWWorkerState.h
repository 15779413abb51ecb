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
    std::string bundlePath;          // read by the Initialize worker; empty: the application's own bundle
    KWInstallContext context;
    // This run's failure: for Initialize the verifier's texts of the package that stopped the
    // read, for Install the texts of the package marked failed; empty when nothing failed.
    KWErrorText lastError;
    // Raised by the application to end the install: the Install worker stops between two nodes
    // or ends a running script after a short grace, fails that package and publishes its final
    // status within seconds. Raising it is all the application does; it then waits for that status.
    std::atomic<bool> stopRequested{false};
};
