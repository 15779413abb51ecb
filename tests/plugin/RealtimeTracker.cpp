/*
 * Interposes the allocation functions and a list of blocking ones, and counts their use on marked
 * threads by kind, with stacks for the first few calls. Each hook asks tracked(), hands a marked
 * thread's call to note() and then runs the real function: heap hooks through glibc's __libc_
 * entry points, blocking hooks through addresses found with dlsym. note() files the call under its
 * Kind and by whether the watched object is on the stack, and tally() and describe() read that
 * back. A static WarmUp object does the allocating preparation before main. Call watch() after the
 * object is loaded and before threads are marked.
 */
#include "RealtimeTracker.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sstream>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // Under these sanitizers no hook is compiled at all; the rttrack functions still link, and the
 // counters stay at zero.
 #define TAVRO_TRACK_REALTIME 0
#else
 #define TAVRO_TRACK_REALTIME 1
#endif

namespace
{
using rttrack::Kind;

// Plain thread-locals of the executable live in its static TLS block: reading them allocates
// nothing and takes no lock, which the hooks below rely on.
thread_local bool audioThread = false;
// Set around backtrace() in note(): the locks and allocations of the unwinder would otherwise be
// counted as the thread's own and lead back into note().
thread_local bool inHook = false;

// The two watched counters are subsets of the other three: one malloc through the watched object
// raises both allocations and watchedHeap, so the two must not be added together.
std::atomic<long> allocations { 0 }, frees { 0 }, blockingCalls { 0 }, watchedHeap { 0 }, watchedBlocking { 0 };

struct Range
{
    // Half-open: begin belongs to the range, end does not.
    std::uintptr_t begin = 0, end = 0;
};
constexpr int maxRanges = 8;
Range watchedRanges[maxRanges];
// The number of valid entries in watchedRanges, stored only after they are filled.
std::atomic<int> watchedRangeCount { 0 };

struct Call
{
    // Only the pointer is kept, so a name must outlive the record; the hooks pass string literals.
    const char* function = nullptr; // a blocking call's name; for a heap call, "free" or none
    std::size_t size = 0;
    int depth = 0;
    void* frames[32] {};
};

// The first calls of each kind through the watched object and the first others, kept apart so
// that a host's own calls cannot crowd out the plug-in's.
struct Recorded
{
    static constexpr int capacity = 8;
    Call calls[capacity];
    std::atomic<int> count { 0 };

    void add (const Call& c)
    {
        // fetch_add gives each caller a slot of its own without a lock. Calls past the eighth
        // still raise count but store nothing, so the first ones are kept.
        const int slot = count.fetch_add (1, std::memory_order_relaxed);
        if (slot < capacity)
            calls[slot] = c;
    }

    int size() const { return std::min (count.load(), capacity); }
};
// Indexed by Kind: 0 for heap, 1 for blocking. A flood of allocations therefore cannot use up the
// slots for blocking calls.
Recorded recordedWatched[2], recordedOther[2];

bool throughWatched (const Call& c)
{
    const int n = watchedRangeCount.load (std::memory_order_acquire);
    // Any frame will do, however far out: a lock taken by the host on the plug-in's request still
    // has the plug-in on its stack and counts as watched.
    for (int f = 1; f < c.depth; ++f)
        for (int r = 0; r < n; ++r)
            if ((std::uintptr_t) c.frames[f] >= watchedRanges[r].begin && (std::uintptr_t) c.frames[f] < watchedRanges[r].end)
                return true;
    return false;
}

// Runs on the marked thread inside the hook, so it works with atomics, a Call on the stack and
// fixed arrays, and takes no lock of its own.
void note (Kind kind, const char* function, std::size_t size)
{
    if (kind == Kind::blocking)
        blockingCalls.fetch_add (1, std::memory_order_relaxed);
    else
        (function != nullptr ? frees : allocations).fetch_add (1, std::memory_order_relaxed);
    Call c;
    c.function = function;
    c.size = size;
    // The unwinder takes locks and may allocate the first time it meets an object.
    inHook = true;
    c.depth = backtrace (c.frames, (int) (sizeof (c.frames) / sizeof (c.frames[0])));
    inHook = false;
    const auto k = (size_t) kind;
    if (throughWatched (c))
    {
        (kind == Kind::blocking ? watchedBlocking : watchedHeap).fetch_add (1, std::memory_order_relaxed);
        recordedWatched[k].add (c);
    }
    else
    {
        recordedOther[k].add (c);
    }
}

// Unmarked threads, and the unwinder's own calls on a marked one, pass through uncounted.
inline bool tracked() { return audioThread && ! inHook; }

// Resolves symbolic links, so that watch() matches an object whichever path it was loaded by. The
// buffer comes from realpath() and is released here; an unresolvable path is returned unchanged.
std::string canonical (const char* path)
{
    char* resolved = realpath (path, nullptr);
    std::string result = resolved != nullptr ? resolved : path;
    std::free (resolved);
    return result;
}

void describeCall (std::ostream& os, const Call& c, Kind kind)
{
    if (kind == Kind::blocking)
        os << c.function;
    else
        os << (c.function != nullptr ? std::string (c.function) : "allocation of " + std::to_string (c.size) + " bytes");
    os << ", called from:\n";
    // Frame 0 is the hook itself.
    for (int f = 1; f < c.depth; ++f)
    {
        Dl_info info {};
        os << "    ";
        // Code that belongs to no loaded object, such as generated code, is printed as a bare
        // address.
        if (dladdr (c.frames[f], &info) == 0 || info.dli_fname == nullptr)
        {
            os << c.frames[f] << "\n";
            continue;
        }
        // The offset from the object's base stays the same wherever it is loaded: address
        // 0x7f0000001234 with base 0x7f0000000000 prints as +0x1234. The stream is set back to
        // decimal afterwards, since later sizes go through it.
        os << canonical (info.dli_fname) << " +0x" << std::hex
           << (std::uintptr_t) c.frames[f] - (std::uintptr_t) info.dli_fbase << std::dec;
        if (info.dli_sname != nullptr)
        {
            int status = 0;
            // The result is allocated and null on failure; free() accepts both cases.
            char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
            os << "  " << (status == 0 && demangled != nullptr ? demangled : info.dli_sname);
            std::free (demangled);
        }
        os << "\n";
    }
}

#if TAVRO_TRACK_REALTIME
// The functions the blocking hooks pass on to: the next definition after this executable's,
// libc's. Looked up before main, so no marked thread ever asks dlsym (which allocates); a call
// made during other objects' static initialisation looks its own up first.
template <typename Function>
struct Next
{
    const char* name;
    std::atomic<void*> address { nullptr };

    Function get()
    {
        void* a = address.load (std::memory_order_acquire);
        if (a == nullptr)
        {
            // RTLD_NEXT skips this executable's own definition, which a plain lookup would find
            // and so recurse into the hook. Threads that race here find the same address, so
            // storing it twice does no harm.
            a = dlsym (RTLD_NEXT, name);
            address.store (a, std::memory_order_release);
        }
        return reinterpret_cast<Function> (a);
    }
};

// backtrace() loads the unwinder on its first call, which allocates: do that before any thread
// is marked.
void warmUpUnwinder()
{
    void* frames[4];
    backtrace (frames, 4);
}
#endif
}

#if TAVRO_TRACK_REALTIME
extern "C"
{
// These names reach glibc's allocator past the hooks below, so even the allocations dlsym makes
// while the blocking functions are looked up have somewhere to go.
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
        note (Kind::heap, nullptr, size);
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    if (tracked())
        note (Kind::heap, nullptr, n * size);
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    if (tracked())
        note (Kind::heap, nullptr, size);
    return __libc_realloc (p, size);
}

void* reallocarray (void* p, std::size_t n, std::size_t size)
{
    // Tests for overflow by division, as the product itself would wrap. With 64-bit sizes and size
    // 16 the limit for n is 2^60 - 1. A refused request is not counted.
    if (size != 0 && n > SIZE_MAX / size)
    {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc (p, n * size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    if (tracked())
        note (Kind::heap, nullptr, size);
    return __libc_memalign (alignment, size);
}

// Counted by the memalign hook it calls, as is posix_memalign below.
void* aligned_alloc (std::size_t alignment, std::size_t size) { return memalign (alignment, size); }

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // Needs a multiple of the pointer size that is also a power of two. With 8-byte pointers 24
    // passes the first test but not the second, as 24 & 23 is 16. On either error *result is left
    // untouched.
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
        note (Kind::heap, nullptr, size);
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size)
{
    if (tracked())
        note (Kind::heap, nullptr, size);
    return __libc_pvalloc (size);
}

void free (void* p)
{
    // Freeing null does nothing, so it is not counted.
    if (p != nullptr && tracked())
        note (Kind::heap, "free", 0);
    __libc_free (p);
}
}

// The blocking functions: result, name, parameters, arguments.
#define TAVRO_BLOCKING_FUNCTIONS(X)                                                                                     \
    X (int, pthread_mutex_lock, (pthread_mutex_t * m), (m))                                                            \
    X (int, pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))                          \
    X (int, pthread_mutex_clocklock, (pthread_mutex_t * m, clockid_t c, const struct timespec* t), (m, c, t))          \
    X (int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))                                                        \
    X (int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))                                                        \
    X (int, pthread_rwlock_timedrdlock, (pthread_rwlock_t * l, const struct timespec* t), (l, t))                      \
    X (int, pthread_rwlock_timedwrlock, (pthread_rwlock_t * l, const struct timespec* t), (l, t))                      \
    X (int, pthread_rwlock_clockrdlock, (pthread_rwlock_t * l, clockid_t c, const struct timespec* t), (l, c, t))      \
    X (int, pthread_rwlock_clockwrlock, (pthread_rwlock_t * l, clockid_t c, const struct timespec* t), (l, c, t))      \
    X (int, pthread_spin_lock, (pthread_spinlock_t * l), (l))                                                          \
    X (int, pthread_cond_wait, (pthread_cond_t * v, pthread_mutex_t* m), (v, m))                                       \
    X (int, pthread_cond_timedwait, (pthread_cond_t * v, pthread_mutex_t* m, const struct timespec* t), (v, m, t))     \
    X (int, pthread_cond_clockwait, (pthread_cond_t * v, pthread_mutex_t* m, clockid_t c, const struct timespec* t),   \
       (v, m, c, t))                                                                                                    \
    X (int, pthread_join, (pthread_t t, void** r), (t, r))                                                             \
    X (int, sem_wait, (sem_t * s), (s))                                                                                \
    X (int, sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))                                              \
    X (int, sem_clockwait, (sem_t * s, clockid_t c, const struct timespec* t), (s, c, t))                              \
    X (int, usleep, (useconds_t u), (u))                                                                               \
    X (int, nanosleep, (const struct timespec* t, struct timespec* r), (t, r))                                         \
    X (int, clock_nanosleep, (clockid_t c, int f, const struct timespec* t, struct timespec* r), (c, f, t, r))         \
    X (int, sched_yield, (), ())

// Each one counted on a marked thread, then passed on to libc's.
#define TAVRO_NEXT(result, name, params, args) Next<result (*) params> next_##name { #name };
// Counts the call whether or not it would really have waited: an uncontended lock is noted too.
// The count comes first, so a call that blocks for long already shows in the tally.
#define TAVRO_HOOK(result, name, params, args)                                                                          \
    extern "C" result name params                                                                                       \
    {                                                                                                                   \
        if (tracked())                                                                                                  \
            note (Kind::blocking, #name, 0);                                                                            \
        return next_##name.get() args;                                                                                  \
    }
// Calls get() only for its side effect of storing the address.
#define TAVRO_LOOK_UP(result, name, params, args) (void) next_##name.get();

namespace
{
// One Next object for each row of the list; pthread_join, for example, gets next_pthread_join. A
// function added to the list gains its object, its hook and its early lookup together.
TAVRO_BLOCKING_FUNCTIONS (TAVRO_NEXT)
Next<long (*) (long, ...)> nextSyscall { "syscall" };

// A futex operation that waits (or waits to take a lock) rather than wakes.
bool futexWaits (long op)
{
    // The mask strips the private and clock flags from the operation: a private wait is 0 | 128,
    // which becomes FUTEX_WAIT, while a private wake, 1 | 128, becomes FUTEX_WAKE and is not
    // counted.
    switch (op & FUTEX_CMD_MASK)
    {
        case FUTEX_WAIT:
        case FUTEX_LOCK_PI:
        case FUTEX_LOCK_PI2:
        case FUTEX_WAIT_BITSET:
        case FUTEX_WAIT_REQUEUE_PI:
            return true;
        default:
            return false;
    }
}
}

TAVRO_BLOCKING_FUNCTIONS (TAVRO_HOOK)

extern "C" long syscall (long number, ...)
{
    // Every system call takes at most six arguments, passed on as they came.
    std::va_list list;
    va_start (list, number);
    long a[6];
    for (auto& x : a)
        x = va_arg (list, long);
    va_end (list);
    // For a futex call a[0] is the address of the futex word and a[1] the operation. Other system
    // calls go on uncounted.
    if (tracked() && number == SYS_futex && futexWaits (a[1]))
        note (Kind::blocking, "futex wait through syscall", 0);
    return nextSyscall.get() (number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

namespace
{
// Defined after the Next objects, so they are initialised by the time its constructor uses them.
struct WarmUp
{
    WarmUp()
    {
        warmUpUnwinder();
        TAVRO_BLOCKING_FUNCTIONS (TAVRO_LOOK_UP)
        (void) nextSyscall.get();
    }
} warmUp;
}

#undef TAVRO_LOOK_UP
#undef TAVRO_HOOK
#undef TAVRO_NEXT
#undef TAVRO_BLOCKING_FUNCTIONS
#endif

namespace rttrack
{
bool available() { return TAVRO_TRACK_REALTIME != 0; }

// The mark is a flag, not a count: with two of these nested on a thread, the end of the inner one
// already clears it.
AudioThread::AudioThread() { audioThread = true; }
AudioThread::~AudioThread() { audioThread = false; }

bool watch (const std::string& objectPath)
{
    struct Search
    {
        std::string wanted;
        // Both the number of ranges stored and the index of the next free entry.
        int found = 0;
    } search { canonical (objectPath.c_str()) };
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) {
        auto& s = *static_cast<Search*> (data);
        // Entries without an absolute path are passed over, among them the main program, whose
        // name is empty. Returning 0 makes dl_iterate_phdr go on to the next object.
        if (info->dlpi_name == nullptr || info->dlpi_name[0] != '/' || canonical (info->dlpi_name) != s.wanted)
            return 0;
        for (int i = 0; i < info->dlpi_phnum && s.found < maxRanges; ++i)
            if (info->dlpi_phdr[i].p_type == PT_LOAD)
            {
                // dlpi_addr is the load offset and p_vaddr the segment's place relative to it:
                // 0x7f0000000000 and 0x1000 with p_memsz 0x2000 give the range 0x7f0000001000 to
                // 0x7f0000003000.
                const auto begin = (std::uintptr_t) info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                watchedRanges[s.found++] = { begin, begin + info->dlpi_phdr[i].p_memsz };
            }
        return 0;
    }, &search);
    // Publishes the ranges to throughWatched(). When nothing matched this stores 0, and calls are
    // no longer attributed to any object.
    watchedRangeCount.store (search.found, std::memory_order_release);
    return search.found > 0;
}

// Five separate loads rather than one snapshot: with marked threads still running, the numbers may
// be from slightly different moments.
Tally tally()
{
    Tally t;
    t.allocations = allocations.load();
    t.frees = frees.load();
    t.blocking = blockingCalls.load();
    t.watchedHeap = watchedHeap.load();
    t.watchedBlocking = watchedBlocking.load();
    return t;
}

// Leaves the watched ranges and the threads' marks in place, so a test can reset between phases
// without calling watch() again. Old records stay in their slots but are hidden by the zero
// counts.
void reset()
{
    for (auto* counter : { &allocations, &frees, &blockingCalls, &watchedHeap, &watchedBlocking })
        counter->store (0);
    for (int k = 0; k < 2; ++k)
    {
        recordedWatched[k].count = 0;
        recordedOther[k].count = 0;
    }
}

// Building the text allocates, so on a marked thread this would add to the counts it reports on.
std::string describe (Kind kind, int maxCalls)
{
    std::ostringstream os;
    int shown = 0;
    const auto k = (size_t) kind;
    // The limit spans both records: with 6 watched calls and maxCalls 4, none of the others is
    // shown.
    for (const auto* recorded : { &recordedWatched[k], &recordedOther[k] })
        for (int i = 0; i < recorded->size() && shown < maxCalls; ++i, ++shown)
            describeCall (os, recorded->calls[i], kind);
    return os.str();
}
}
