/*
 * Interposes the C allocation functions so that heap calls on marked threads are counted and the
 * first few kept with their stacks. A hook asks tracked() and, on a marked thread, has note()
 * raise the counters, take a backtrace and file the call by whether a frame lies in a watched
 * object; then it passes on to glibc. Counters, records and ranges are shared by the whole
 * process, while the mark is per thread. Call watch() once the object is loaded and before threads
 * are marked, since it rewrites the ranges in place.
 */
#include "AllocationTracker.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TAVRO_TRACK_ALLOCATIONS 0
#else
 #define TAVRO_TRACK_ALLOCATIONS 1
#endif

namespace
{
// Plain thread-locals of the executable live in its static TLS block: reading them allocates
// nothing, which the hooks below rely on.
thread_local bool audioThread = false;
// True while note() unwinds, so a malloc made by backtrace() goes straight to glibc instead of
// entering note() again.
thread_local bool inHook = false;

std::atomic<long> allocations { 0 }, frees { 0 }, watched { 0 };

struct Range
{
    std::uintptr_t begin = 0, end = 0;
};
constexpr int maxRanges = 8;
Range watchedRanges[maxRanges];
std::atomic<int> watchedRangeCount { 0 };

struct Call
{
    bool isFree = false;
    std::size_t size = 0;
    int depth = 0;
    // Holds at most 32 return addresses: a watched frame further out is cut off, and the call is
    // then filed with the others.
    void* frames[32] {};
};

// The first calls through the watched object and the first others, kept apart so that a host's
// own calls cannot crowd out the plug-in's.
struct Recorded
{
    static constexpr int capacity = 8;
    Call calls[capacity];
    std::atomic<int> count { 0 };

    void add (const Call& c)
    {
        // Claims a slot without a lock. The ninth call gets slot 8 and is dropped, yet count goes
        // on to 9, which is why size() clamps it.
        const int slot = count.fetch_add (1, std::memory_order_relaxed);
        if (slot < capacity)
            calls[slot] = c;
    }

    int size() const { return std::min (count.load(), capacity); }
};
Recorded recordedWatched, recordedOther;

// Scans the whole stack rather than the direct caller: a plug-in's new reaches malloc through the
// C++ runtime, so the plug-in's own frame lies further out.
bool throughWatched (const Call& c)
{
    const int n = watchedRangeCount.load (std::memory_order_acquire);
    for (int f = 1; f < c.depth; ++f)
        for (int r = 0; r < n; ++r)
            if ((std::uintptr_t) c.frames[f] >= watchedRanges[r].begin && (std::uintptr_t) c.frames[f] < watchedRanges[r].end)
                return true;
    return false;
}

void note (bool isFree, std::size_t size)
{
    (isFree ? frees : allocations).fetch_add (1, std::memory_order_relaxed);
    Call c;
    c.isFree = isFree;
    c.size = size;
    inHook = true;
    c.depth = backtrace (c.frames, (int) (sizeof (c.frames) / sizeof (c.frames[0])));
    inHook = false;
    if (throughWatched (c))
    {
        watched.fetch_add (1, std::memory_order_relaxed);
        recordedWatched.add (c);
    }
    else
    {
        recordedOther.add (c);
    }
}

inline bool tracked() { return audioThread && ! inHook; }

#if TAVRO_TRACK_ALLOCATIONS
// backtrace() loads the unwinder on its first call, which allocates: do that before any thread
// is marked.
struct WarmUp
{
    WarmUp()
    {
        void* frames[4];
        backtrace (frames, 4);
    }
} warmUp;
#endif

std::string canonical (const char* path)
{
    // Given a null buffer, realpath() allocates its result, hence the free() below. It answers
    // null for a path that does not resolve, which is then used as given.
    char* resolved = realpath (path, nullptr);
    std::string result = resolved != nullptr ? resolved : path;
    std::free (resolved);
    return result;
}

void describeCall (std::ostream& os, const Call& c)
{
    os << (c.isFree ? "free" : "allocation of " + std::to_string (c.size) + " bytes") << ", called from:\n";
    // Frame 0 is the hook itself.
    for (int f = 1; f < c.depth; ++f)
    {
        Dl_info info {};
        os << "    ";
        if (dladdr (c.frames[f], &info) == 0 || info.dli_fname == nullptr)
        {
            os << c.frames[f] << "\n";
            continue;
        }
        os << canonical (info.dli_fname) << " +0x" << std::hex
           << (std::uintptr_t) c.frames[f] - (std::uintptr_t) info.dli_fbase << std::dec;
        if (info.dli_sname != nullptr)
        {
            int status = 0;
            // Fails for a name that is not a mangled C++ one, such as a plain C function's; the
            // raw symbol is printed then.
            char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
            os << "  " << (status == 0 && demangled != nullptr ? demangled : info.dli_sname);
            std::free (demangled);
        }
        os << "\n";
    }
}
}

#if TAVRO_TRACK_ALLOCATIONS
extern "C"
{
// glibc's own entry points, which the hooks do not replace: passing on to them cannot recurse and
// needs no symbol lookup.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)
{
    if (tracked())
        note (false, size);
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    if (tracked())
        note (false, n * size);
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    // A realloc counts once, as an allocation of the new size, even when it moves or releases the
    // old block.
    if (tracked())
        note (false, size);
    return __libc_realloc (p, size);
}

void* reallocarray (void* p, std::size_t n, std::size_t size)
{
    if (size != 0 && n > SIZE_MAX / size)
    {
        errno = ENOMEM;
        return nullptr;
    }
    // Goes through the realloc hook, which does the counting, so the call is counted once.
    return realloc (p, n * size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    if (tracked())
        note (false, size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) { return memalign (alignment, size); }

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

void* valloc (std::size_t size)
{
    if (tracked())
        note (false, size);
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size)
{
    if (tracked())
        note (false, size);
    return __libc_pvalloc (size);
}

void free (void* p)
{
    if (p != nullptr && tracked())
        note (true, 0);
    __libc_free (p);
}
}
#endif

namespace alloctrack
{
bool available() { return TAVRO_TRACK_ALLOCATIONS != 0; }

AudioThread::AudioThread() { audioThread = true; }
AudioThread::~AudioThread() { audioThread = false; }

bool watch (const std::string& objectPath)
{
    struct Search
    {
        std::string wanted;
        int found = 0;
    } search { canonical (objectPath.c_str()) };
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) {
        auto& s = *static_cast<Search*> (data);
        if (info->dlpi_name == nullptr || info->dlpi_name[0] != '/' || canonical (info->dlpi_name) != s.wanted)
            return 0;
        for (int i = 0; i < info->dlpi_phnum && s.found < maxRanges; ++i)
            if (info->dlpi_phdr[i].p_type == PT_LOAD)
            {
                // Segment addresses are relative to the load address: loaded at 0x7f0000000000, a
                // segment with p_vaddr 0x1000 and p_memsz 0x2000 covers 0x7f0000001000 up to, but
                // not including, 0x7f0000003000.
                const auto begin = (std::uintptr_t) info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                watchedRanges[s.found++] = { begin, begin + info->dlpi_phdr[i].p_memsz };
            }
        return 0;
    }, &search);
    // Pairs with the acquire in throughWatched(), so a reader that sees the count sees the ranges
    // too. A failed search stores 0, which also drops the object watched before.
    watchedRangeCount.store (search.found, std::memory_order_release);
    return search.found > 0;
}

Tally tally() { return { allocations.load(), frees.load(), watched.load() }; }

void reset()
{
    allocations = 0;
    frees = 0;
    watched = 0;
    recordedWatched.count = 0;
    recordedOther.count = 0;
}

// Both records share one budget: with 3 watched calls, 8 others and maxCalls 4, it prints the 3
// and one other.
std::string describe (int maxCalls)
{
    std::ostringstream os;
    int shown = 0;
    for (const auto* recorded : { &recordedWatched, &recordedOther })
        for (int i = 0; i < recorded->size() && shown < maxCalls; ++i, ++shown)
            describeCall (os, recorded->calls[i]);
    return os.str();
}
}
