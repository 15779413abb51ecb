#pragma once

#include <cstddef>
#include <string>

// Counts what threads that mark themselves as audio threads must never do: heap calls, and calls
// that can block on another thread or give up the processor. The executable that links
// RealtimeTracker.cpp replaces malloc and its kin and the blocking pthread, semaphore, sleep and
// yield functions, and exports them (tavro_track_realtime in tests/plugin/CMakeLists.txt), so a
// plug-in loaded into it resolves them there and its own calls are counted too.
// Linked into a test executable only, never into a library.
//
// Blocking calls: pthread_mutex_lock, _timedlock and _clocklock; the rwlock read and write locks
// with their timed and clock forms; pthread_spin_lock; pthread_cond_wait, _timedwait and
// _clockwait; pthread_join; sem_wait, _timedwait and _clockwait; futex waits made through
// syscall() (C++20 atomic waits and semaphores); usleep, nanosleep, clock_nanosleep; sched_yield.
// The try forms, unlocks, signals and posts never wait and are not counted. glibc's own calls
// inside these functions (a condition variable's mutex, malloc's arena locks) are not seen.
namespace rttrack
{
// False when a sanitizer's runtime owns these functions: nothing is counted then.
bool available();

// The calling thread counts as an audio thread while one of these lives on it.
class AudioThread
{
public:
    AudioThread();
    ~AudioThread();
    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;
};

// The shared object at this path, as it is mapped now: calls with a frame of its code on their
// stack are counted apart, as that object's own (a plug-in's, its wrapper's, and what it asks of
// the host). Answers false when no object of that path is mapped.
bool watch (const std::string& objectPath);

enum class Kind
{
    heap,
    blocking
};

struct Tally
{
    long allocations = 0;     // malloc, calloc, realloc, the aligned forms, and new through them
    long frees = 0;           // free of a non-null pointer, delete through it
    long blocking = 0;        // the blocking calls above
    long watchedHeap = 0;     // heap calls through the watched object's code
    long watchedBlocking = 0; // blocking calls through it
    long heap() const { return allocations + frees; }
};

// What the audio threads did since the last reset.
Tally tally();
void reset();

// The first calls of a kind since the last reset, with their stacks (object and offset, and the
// symbol where one is known), for a failure message; those through the watched object first.
std::string describe (Kind kind, int maxCalls = 4);
}
