/*
 * Passes the wizard's calls on to the clock, the current message loop and the link opener, and
 * prints page numbers on request.
 */
#include "KWApplicationHost.h"

#include "KWMessageLoop.h"
#include "KWTicks.h"
#include "KWUrlOpener.h"

#include <cstdio>

KWApplicationHost::KWApplicationHost(KWUrlOpener& urlOpener, bool report) : opener(urlOpener), reportPages(report) {}

uint32_t KWApplicationHost::ticks() { return kw_ticks(); }

void KWApplicationHost::quit()
{
    // Null before and after the dispatch loop runs; a quit asked for then has no effect.
    if (mainLoop != nullptr)
        mainLoop->quit();
}

bool KWApplicationHost::openURL(const std::string& url) { return opener.open(url); }

void KWApplicationHost::pageShown(int32_t index)
{
    if (!reportPages)
        return;
    std::printf("page %d\n", static_cast<int>(index));
    // Flushed for each page, since output to a pipe is buffered in blocks and its reader would see
    // the page late.
    std::fflush(stdout);
}
