/*
 * Decides at each step whether the wizard goes on, from the window's state and two flags, one
 * raised by quit() and one by SIGTERM.
 */
#include "KWMessageLoop.h"

#include "KWSignal.h"
#include "KWWindow.h"

KWMessageLoop::KWMessageLoop(KWWindow* loopWindow) : window(loopWindow) {}

KWMessageLoop::~KWMessageLoop() = default;

bool KWMessageLoop::run(bool checkWindow)
{
    if (window == nullptr)
        return false;
    if (checkWindow && !window->isOpen())
        return false;
    return !quitRequested.load() && !KWSignal::terminationRequested();
}
