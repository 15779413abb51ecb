#include "KWThread.h"

KWThread::KWThread(void* (*function)(void*), void* argument)
{
    started = function != nullptr && pthread_create(&handle, nullptr, function, argument) == 0;
}

KWThread::~KWThread()
{
    join();
}

bool KWThread::join()
{
    if (!started || joined)
        return false;
    joined = pthread_join(handle, nullptr) == 0;
    return joined;
}
