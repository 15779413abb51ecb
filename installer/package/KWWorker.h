#pragma once

#include "KWErrorText.h"
#include "KWInstallContext.h"
#include "PackageInfo.h"

#include <memory>
#include <string>

class KWData;
class KWThread;
struct KWWorkerState;

// The Initialize and Install workers. Each runs on its own thread with a KWWorkerState as argument.
class KWWorker
{
public:
    // Reads and verifies the bundle and builds the catalogue; ends with status 2 or 3.
    static void* initializeWorker(void* state);
    // Installs the selected packages in catalogue order, stopping at the first failure; ends with status 2.
    static void* installWorker(void* state);
    // Verifies and installs one entry from the bundle's bytes as they were read at the start;
    // a failure leaves its texts in error.
    static bool installListedPackage(const PackageInfo& entry, const KWData* bundle, const KWInstallContext& context,
                                     KWErrorText& error);

    // Start a worker; when the thread cannot start, the state gets the error status at once.
    static std::unique_ptr<KWThread> startInitialize(KWWorkerState& state);
    static std::unique_ptr<KWThread> startInstall(KWWorkerState& state);
    // Asks a running worker to stop and waits for its end. The Install worker stops between two
    // nodes, or ends a running script after its grace (KWInstallContext::scriptStopGrace, then
    // SIGTERM and SIGKILL to its process group), fails that package and publishes its final
    // status; raising stopRequested alone and waiting for that status does the same.
    static void stopAndWait(KWWorkerState& state, KWThread* thread);
};
