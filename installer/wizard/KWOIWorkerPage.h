#pragma once

#include "KWOIPageBase.h"
#include "KWThread.h"
#include "KWWorkerState.h"

#include <memory>

// A page whose work runs on a worker thread: the state it shares with the worker, the status
// the wizard acted on last, and the worker's thread once started.
class KWOIWorkerPage : public KWOIPageBase
{
public:
    // What the wizard reports for the page once its worker has ended.
    enum Result : int32_t
    {
        workDone = 0,
        workFailed = 1,
    };

    using KWOIPageBase::KWOIPageBase;
    ~KWOIWorkerPage() override;

    KWWorkerState state;
    int32_t lastStatus = KWWorkerState::running;
    bool workerStarted = false;

    // Starts the page's worker the first time only.
    void startWorker();
    bool isWorkerRunning() const;
    // Asks a running worker to stop (the Install worker ends its running script and fails its
    // package) and says so on the page; returns at once.
    void requestStop();
    // Asks the worker to stop and waits for its end.
    void stopWorker();

    static constexpr const char* finishingText = "Finishing...";

protected:
    virtual std::unique_ptr<KWThread> launch() = 0;
    // The line in the middle of the panel that says what the worker does.
    CTextLabel* addStatusLine(const std::string& text);
    CTextLabel* statusLine = nullptr;

private:
    std::unique_ptr<KWThread> worker;
};
