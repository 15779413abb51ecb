#pragma once

#include <pthread.h>

// Starts one thread running function(argument).
class KWThread
{
public:
    KWThread(void* (*function)(void*), void* argument);
    // A thread that was never joined is detached, so that it ends on its own.
    virtual ~KWThread();

    KWThread(const KWThread&) = delete;
    KWThread& operator=(const KWThread&) = delete;

    pthread_t getHandle() const { return handle; }
    bool isStarted() const { return started; }
    // Waits for the thread's end; false when it never started or was joined already.
    bool join();
    virtual int terminate() { return 0; }

private:
    pthread_t handle{};
    bool started = false;
    bool joined = false;
};
