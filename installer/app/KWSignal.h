#pragma once

// SIGTERM asks the message loop to end: the handler raises a flag and does nothing else.
class KWSignal
{
public:
    static void installTerminationHandler();
    static bool terminationRequested();
    // The handler itself.
    static void kwterminate(int signal);
    // For tests.
    static void reset();
};
