#include "GLFrame.h"

// The plug-in is built without modal loops, so MessageManager::runDispatchLoopUntil is absent;
// the loop is run through the function it is built on.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

const juce::uint8* GLFrame::rgbaAt (int x, int y) const
{
    const auto px = (int) ((float) x * scale), py = height - 1 - (int) ((float) y * scale);
    if (px < 0 || py < 0 || px >= width || py >= height)
        return nullptr;
    return &rgba[(size_t) (4 * (py * width + px))];
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
