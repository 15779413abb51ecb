#include "KWOIWorkerPage.h"

#include "KWWorker.h"

KWOIWorkerPage::~KWOIWorkerPage() { stopWorker(); }

void KWOIWorkerPage::startWorker()
{
    if (workerStarted)
        return;
    workerStarted = true;
    state.model = model;
    worker = launch();
}

bool KWOIWorkerPage::isWorkerRunning() const
{
    return worker != nullptr && state.status.load(std::memory_order_acquire) == KWWorkerState::running;
}

void KWOIWorkerPage::stopWorker()
{
    if (worker == nullptr)
        return;
    KWWorker::stopAndWait(state, worker.get());
    worker.reset();
}
