#pragma once

#include <atomic>

class KWWindow;

// The wizard's message loop, laid over JUCE's: JUCE handles the window's events between steps,
// and a step runs every 20 ms. A step answers whether the loop goes on.
class KWMessageLoop
{
public:
    static constexpr int stepMilliseconds = 20;

    explicit KWMessageLoop(KWWindow* window);
    virtual ~KWMessageLoop();

    // False when there is no window, when checkWindow is set and the window was closed, or
    // when a quit was asked for (by the wizard or by SIGTERM).
    virtual bool run(bool checkWindow);
    KWWindow* getWindow() const { return window; }
    virtual void quit() { quitRequested.store(true); }

private:
    KWWindow* window;
    std::atomic<bool> quitRequested{false};
};
