#include "KWWorker.h"

#include "KWBundleReader.h"
#include "KWData.h"
#include "KWPackage.h"
#include "KWThread.h"
#include "KWWIDataHelper.h"
#include "KWWorkerState.h"

#include <vector>

namespace
{
constexpr float fullPercent = 100.0f;

std::string bundlePathOf(const KWWorkerState& state)
{
    return state.bundlePath.empty() ? KWBundleReader::getBundlePath() : state.bundlePath;
}

void setInternalError(KWErrorText& error)
{
    // Setting the texts may itself need memory. An exception that left a worker would end the
    // process, so the texts are cleared instead.
    try
    {
        error.set("Error", "Out of memory.");
    }
    catch (...)
    {
        error.clear();
    }
}

// The run's texts go into the state before the final status, which the page loads with acquire.
void publish(KWWorkerState& state, KWErrorText&& error, int32_t status)
{
    state.lastError = std::move(error);
    state.status.store(status, std::memory_order_release);
}
}

void* KWWorker::initializeWorker(void* argument)
{
    auto* state = static_cast<KWWorkerState*>(argument);
    int32_t status = KWWorkerState::error;
    KWErrorText error; // this run's own; published with the final status
    try
    {
        std::vector<PackageInfo> list;
        std::shared_ptr<const KWData> bundle;
        const int read = KWBundleReader::readBundle(list, bundlePathOf(*state), &error, &bundle);
        if (read != KWBundleReader::ok)
        {
            state->model->errorCode = read;
        }
        else
        {
            state->model->bundle = std::move(bundle);
            const int built = KWBundleReader::buildCatalogue(state->model, list);
            state->model->errorCode = built;
            if (built == KWBundleReader::ok)
                status = KWWorkerState::done;
        }
    }
    catch (...)
    {
        state->model->errorCode = KWBundleReader::internalError;
        status = KWWorkerState::error;
        setInternalError(error);
    }
    publish(*state, std::move(error), status);
    return nullptr;
}

bool KWWorker::installListedPackage(const PackageInfo& entry, const KWData* bundle, const KWInstallContext& context,
                                    KWErrorText& error)
{
    const uint64_t size = bundle != nullptr ? bundle->getSize() : 0;
    if (entry.packageLength <= 0 || entry.bundleOffset < 0 || static_cast<uint64_t>(entry.bundleOffset) > size
        || static_cast<uint64_t>(entry.packageLength) > size - static_cast<uint64_t>(entry.bundleOffset))
    {
        error.set("Error", "Couldn't read the package.");
        return false;
    }
    const auto* package = reinterpret_cast<const KWPackage*>(bundle->getPtr() + entry.bundleOffset);
    const auto length = static_cast<size_t>(entry.packageLength);
    if (!KWWIDataHelper::verifyPackage(package, length, error))
        return false;
    return KWWIDataHelper::installPackage(package, length, entry.targetPath, error, context);
}

void* KWWorker::installWorker(void* argument)
{
    auto* state = static_cast<KWWorkerState*>(argument);
    int32_t status = KWWorkerState::done;
    KWErrorText error; // this run's own; published with the final status
    try
    {
        std::vector<PackageInfo> list = state->model->packages;
        int selected = 0;
        for (const PackageInfo& entry : list)
            selected += entry.selected ? 1 : 0;
        state->status.store(KWWorkerState::running, std::memory_order_relaxed);
        state->percent.store(0, std::memory_order_relaxed);

        // The bytes the Initialize worker verified; the file is not read again.
        const std::shared_ptr<const KWData> bundle = state->model->bundle;
        KWInstallContext context = state->context;
        context.stopRequested = &state->stopRequested;

        int installed = 0;
        for (PackageInfo& entry : list)
        {
            if (!entry.selected)
                continue;
            bool ok = false;
            try
            {
                ok = installListedPackage(entry, bundle.get(), context, error);
            }
            catch (...)
            {
                ok = false;
                setInternalError(error);
            }
            if (!ok)
            {
                entry.failed = true;
                break;
            }
            ++installed;
            state->percent.store(static_cast<int32_t>(static_cast<float>(installed) / static_cast<float>(selected) * fullPercent),
                                 std::memory_order_relaxed);
        }
        KWBundleReader::buildCatalogue(state->model, list);
    }
    catch (...)
    {
        // Out of memory while copying or publishing the list: the run ends as a failure.
        setInternalError(error);
        status = KWWorkerState::error;
    }
    publish(*state, std::move(error), status);
    return nullptr;
}

std::unique_ptr<KWThread> KWWorker::startInitialize(KWWorkerState& state)
{
    state.status.store(KWWorkerState::running, std::memory_order_relaxed);
    state.lastError.clear();
    auto thread = std::make_unique<KWThread>(&KWWorker::initializeWorker, &state);
    if (!thread->isStarted())
    {
        state.model->errorCode = KWBundleReader::internalError;
        state.lastError.set("Error", "The worker thread could not start.");
        state.status.store(KWWorkerState::error, std::memory_order_release);
    }
    return thread;
}

std::unique_ptr<KWThread> KWWorker::startInstall(KWWorkerState& state)
{
    state.status.store(KWWorkerState::running, std::memory_order_relaxed);
    state.percent.store(0, std::memory_order_relaxed);
    // Reset before the thread exists: a flag left by an earlier stop would end this run at its
    // first node, while a reset inside the worker could wipe out a new request.
    state.stopRequested.store(false, std::memory_order_relaxed);
    state.lastError.clear();
    auto thread = std::make_unique<KWThread>(&KWWorker::installWorker, &state);
    if (!thread->isStarted())
    {
        state.lastError.set("Error", "The worker thread could not start.");
        state.status.store(KWWorkerState::error, std::memory_order_release);
    }
    return thread;
}

void KWWorker::stopAndWait(KWWorkerState& state, KWThread* thread)
{
    state.stopRequested.store(true, std::memory_order_release);
    // During an install this waits until the current node is finished, a running script included.
    // initializeWorker does not read the flag and runs to its end.
    if (thread != nullptr)
        thread->join();
}
