/*
 * Shows one fixed status line while KWWorker's Initialize run uses the page's state.
 */
#include "KWOIPageInitialize.h"

#include "KWWorker.h"

void KWOIPageInitialize::buildPage()
{
    buildFrame();
    addStatusLine("Initializing...");
    finishFrame();
}

std::unique_ptr<KWThread> KWOIPageInitialize::launch() { return KWWorker::startInitialize(state); }
