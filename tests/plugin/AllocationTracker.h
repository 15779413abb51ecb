#pragma once

#include <cstddef>
#include <string>

// Counts the heap calls of threads that mark themselves as audio threads. The executable that
// links AllocationTracker.cpp replaces malloc and its kin, and a plug-in loaded into it resolves
// them through the global symbol table, so a hosted plug-in's own allocations are counted too.
// Linked into a test executable only, never into a library.
namespace alloctrack
{
// False when a sanitizer's runtime owns the allocation functions: nothing is counted then.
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

// The shared object at this path, as it is mapped now: heap calls with a frame of its code on
// their stack are counted apart, as that object's own (a plug-in's, its wrapper's, and what it
// asks of the host). Answers false when no object of that path is mapped.
bool watch (const std::string& objectPath);

struct Tally
{
    long allocations = 0; // malloc, calloc, realloc, the aligned forms, and new through them
    long frees = 0;       // free of a non-null pointer, delete through it
    long watched = 0;     // those of them that came through the watched object's code
    long total() const { return allocations + frees; }
};

// What the audio threads did since the last reset.
Tally tally();
void reset();

// The first calls since the last reset, with their stacks (object and offset, and the symbol
// where one is known), for a failure message; those through the watched object come first.
std::string describe (int maxCalls = 4);
}
