#pragma once

// SIGTERM, SIGINT and SIGHUP ask the message loop to end: the handler raises a flag and does
// nothing else, so a running install is stopped and cleaned up as on a close of the window.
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
