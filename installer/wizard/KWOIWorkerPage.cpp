#include "KWOIWorkerPage.h"

#include "KWOIPalette.h"
#include "KWWorker.h"

// The worker uses state, a member of this page, so it must end before the members are destroyed.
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
    // The thread object stays until stopWorker, so only the status tells a finished run.
    return worker != nullptr && state.status.load(std::memory_order_acquire) == KWWorkerState::running;
}

void KWOIWorkerPage::requestStop()
{
    if (!isWorkerRunning())
        return;
    state.stopRequested.store(true, std::memory_order_release);
    if (statusLine != nullptr)
        statusLine->setText(finishingText);
}

void KWOIWorkerPage::stopWorker()
{
    if (worker == nullptr)
        return;
    KWWorker::stopAndWait(state, worker.get());
    worker.reset();
}

CTextLabel* KWOIWorkerPage::addStatusLine(const std::string& text)
{
    const double w = panelWidth();
    const double h = panelHeight();
    CTextLabel* label = makeTextLabel(CRect(0, h / 2 - 20, w, h / 2), text, KWOIPalette::textColour,
                                      KWOIPalette::transparentColour, kCenterText, font(KWOIFont::title),
                                      KWOIPalette::transparentColour);
    contentPanel->addView(label);
    statusLine = label;
    return label;
}
