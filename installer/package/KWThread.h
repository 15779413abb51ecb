#pragma once

#include <pthread.h>

// Starts one thread running function(argument).
class KWThread
{
public:
    KWThread(void* (*function)(void*), void* argument);
    // Waits for a thread that was never joined: it may point into its owner's state, so its
    // owner asks it to stop before it lets go of it.
    virtual ~KWThread();

    KWThread(const KWThread&) = delete;
    KWThread& operator=(const KWThread&) = delete;

    pthread_t getHandle() const { return handle; }
    bool isStarted() const { return started; }
    // Waits for the thread's end; false when it never started or was joined already.
    bool join();

private:
    pthread_t handle{};
    bool started = false;
    bool joined = false;
};
