#include "KWLZCodec.h"

#include "KWByteOrder.h"
#include "KWData.h"
#include "KWPackage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr size_t maxCopy = 17;
constexpr size_t minCopy = 3;
constexpr size_t maxDistance = 4095;
constexpr uint32_t none = UINT32_MAX;
constexpr unsigned maxHashBits = 15;
// matchLength may read this far from both places at once (two 8-byte words past a 17-byte cap).
constexpr size_t wideRead = 24;

// Small inputs get small tables; the table size changes only the speed, never the matches.
unsigned hashBitsFor(size_t size)
{
    unsigned bits = 8;
    while (bits < maxHashBits && (size_t{1} << bits) < size)
        ++bits;
    return bits;
}

// The first eight bytes at p (zero-padded past the end) with the first byte lowest, so that a
// K-byte prefix is the low 8K bits whatever the machine's byte order.
inline uint64_t loadPrefix(const unsigned char* p, size_t available)
{
    uint64_t v = 0;
    std::memcpy(&v, p, available >= 8 ? 8 : available);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Common prefix of the two places, at most cap (17 or less) bytes; wide says that 24 bytes may
// be read at both.
inline size_t matchLength(const unsigned char* there, const unsigned char* here, size_t cap, bool wide)
{
    size_t m = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (wide)
    {
        for (; m < cap; m += 8)
        {
            uint64_t a, b;
            std::memcpy(&a, there + m, 8);
            std::memcpy(&b, here + m, 8);
            if (a != b)
                return std::min(cap, m + static_cast<size_t>(__builtin_ctzll(a ^ b) >> 3));
        }
        return cap;
    }
#else
    (void)wide;
#endif
    while (m < cap && there[m] == here[m])
        ++m;
    return m;
}

// Gathers tokens into a buffer and hands it to the sink whenever complete groups fill most of
// it, so the stream never has to be held whole. A group's flag byte is reserved when the group
// begins and filled in when it is complete.
class GroupWriter
{
public:
    GroupWriter(KWLZCodec::StreamSink groupSink, void* groupSinkData) : sink(groupSink), sinkData(groupSinkData) {}

    // The stream header goes in front of the first group.
    void header(const unsigned char* bytes, size_t size)
    {
        std::memcpy(out, bytes, size);
        flagAt = size;
        pos = size + 1;
    }

    void literal(unsigned char byte)
    {
        out[pos++] = byte;
        advance();
    }

    void copy(size_t length, size_t distance)
    {
        flag |= 0x80u >> tokens;
        out[pos++] = static_cast<unsigned char>(((distance >> 8) << 4) | (length - 2));
        out[pos++] = static_cast<unsigned char>(distance & 0xFF);
        advance();
    }

    // False once the sink has refused a piece: the encoder stops there.
    bool accepted() const { return ok; }

    // Adds the end-of-group token and hands over the rest; false when the sink refused a piece.
    bool finish()
    {
        flag |= 0x80u >> tokens;
        out[pos++] = 0;
        out[flagAt] = static_cast<unsigned char>(flag);
        return ok && sink(sinkData, out, pos);
    }

private:
    static constexpr size_t capacity = 64 * 1024;
    static constexpr size_t largestGroup = 1 + 8 * 2; // a flag byte and eight copy tokens

    void advance()
    {
        if (++tokens < 8)
            return;
        out[flagAt] = static_cast<unsigned char>(flag);
        flag = 0;
        tokens = 0;
        if (pos + largestGroup > capacity)
        {
            ok = ok && sink(sinkData, out, pos);
            pos = 0;
        }
        flagAt = pos++;
    }

    KWLZCodec::StreamSink sink;
    void* sinkData;
    bool ok = true;
    unsigned char out[capacity];
    size_t flagAt = 0;
    size_t pos = 1;
    unsigned flag = 0;
    unsigned tokens = 0;
};

// Positions by a hash of their first K bytes. A search must visit the window from its farthest
// end, as the plain scan does, so that it can stop at the first copy of the longest possible
// length; so positions are linked to the next newer one of their chain. Inserting a position
// only touches its chain's newest entry; the oldest entry is kept per chain by the searches
// themselves. A ring of 8192 positions, twice the window, holds the links: while a chain's
// remembered oldest entry is still in the ring its newer links are sound, and when it has left
// the ring the chain is walked back from its newest entry instead (every position also keeps
// its older neighbour).
template <size_t K>
class MatchChain
{
public:
    explicit MatchChain(unsigned hashBits)
        : shift(64 - hashBits), heads(size_t{1} << hashBits)
    {
    }

    // prefix holds at least the first K bytes at pos.
    void insert(uint32_t pos, uint64_t prefix)
    {
        Head& head = heads[hash(prefix)];
        const uint32_t q = head.newest;
        links[pos & mask] = {none, q};
        // Link q forward unless its slot is gone (taken by pos or an earlier position); a write to
        // the spare slot instead of a branch, which would mispredict on every new chain.
        const bool live = q != none && size_t{q} + ring > pos;
        links[live ? (q & mask) : ring].newer = pos;
        head.newest = pos;
    }

    // Longest copy at d of at most limit bytes (and at least K) from a distance in
    // [length, farthest]; of equal lengths the farthest distance wins. Answers 0 when there is
    // none. wide: 24 bytes may be read from d on.
    size_t find(const unsigned char* data, size_t d, uint64_t prefix, size_t limit, size_t farthest, bool wide,
                size_t& distance)
    {
        Head& head = heads[hash(prefix)];
        const size_t low = d - farthest;
        const unsigned char* here = data + d;
        size_t best = K - 1;
        // False when no later (nearer) candidate can be longer.
        auto consider = [&](uint32_t p) {
            const size_t delta = d - p;
            if (delta <= best)
                return false;
            const unsigned char* there = data + p;
            if (there[best] != here[best])
                return true;
            const size_t m = matchLength(there, here, std::min(limit, delta), wide);
            if (m > best)
            {
                best = m;
                distance = delta;
                return best < limit;
            }
            return true;
        };

        uint32_t p = head.oldest;
        if (p == none || size_t{p} + ring < d)
        {
            // The remembered oldest entry is gone (or there is none): collect the window's
            // part of the chain from the newest entry back, then visit it farthest first.
            size_t count = 0;
            for (uint32_t q = head.newest; q != none && q >= low; q = links[q & mask].older)
                stack[count++] = q;
            head.oldest = count > 0 ? stack[count - 1] : none;
            while (count > 0 && consider(stack[--count]))
            {
            }
        }
        else
        {
            while (p != none && p < low)
                p = links[p & mask].newer;
            head.oldest = p;
            for (; p != none && consider(p); p = links[p & mask].newer)
            {
            }
        }
        return best >= K ? best : 0;
    }

private:
    static constexpr size_t ring = 2 * (maxDistance + 1);
    static constexpr uint32_t mask = ring - 1;

    uint32_t hash(uint64_t prefix) const
    {
        constexpr uint64_t keyMask = K >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * K)) - 1;
        return static_cast<uint32_t>(((prefix & keyMask) * 0x9E3779B97F4A7C15ull) >> shift);
    }

    // A chain's two ends, and a position's two neighbours, share a cache line.
    struct Head
    {
        uint32_t oldest = none;
        uint32_t newest = none;
    };
    struct Link
    {
        uint32_t newer = none;
        uint32_t older = none;
    };

    unsigned shift;
    std::vector<Head> heads;
    std::vector<Link> links = std::vector<Link>(ring + 1); // and the spare slot
    std::vector<uint32_t> stack = std::vector<uint32_t>(maxDistance + 1);
};

// Every copy of length 8 or more shares its first 8 bytes with the text at d, every copy of 4 or
// more its first 4. So the longest copy, and the farthest one of that length, is found in the
// chain of the longest prefix that has one; the shorter chains are searched only when the longer
// ones found nothing, and only up to the length below the next chain's prefix.
class MatchFinder
{
public:
    MatchFinder(const unsigned char* text, size_t textSize)
        : data(text), size(textSize), three(hashBitsFor(textSize)), four(hashBitsFor(textSize)), eight(hashBitsFor(textSize))
    {
    }

    size_t find(size_t d, size_t maxLen, size_t farthest, size_t& distance)
    {
        insertUpTo(d);
        const size_t remaining = size - d;
        const uint64_t prefix = loadPrefix(data + d, remaining);
        const bool wide = remaining >= wideRead;
        if (maxLen >= 8)
            if (const size_t length = eight.find(data, d, prefix, maxLen, farthest, wide, distance))
                return length;
        if (maxLen >= 4)
            if (const size_t length = four.find(data, d, prefix, std::min<size_t>(maxLen, 7), farthest, wide, distance))
                return length;
        return three.find(data, d, prefix, 3, farthest, wide, distance);
    }

private:
    // Adds the positions before end to the chains whose prefix fits in the data.
    void insertUpTo(size_t end)
    {
        const size_t wholeEnd = std::min(end, size >= 8 ? size - 7 : 0);
        for (; inserted < wholeEnd; ++inserted)
        {
            const uint64_t prefix = loadPrefix(data + inserted, 8);
            const uint32_t pos = static_cast<uint32_t>(inserted);
            three.insert(pos, prefix);
            four.insert(pos, prefix);
            eight.insert(pos, prefix);
        }
        for (; inserted < end; ++inserted)
        {
            const size_t available = size - inserted;
            const uint64_t prefix = loadPrefix(data + inserted, available);
            const uint32_t pos = static_cast<uint32_t>(inserted);
            if (available >= 3)
                three.insert(pos, prefix);
            if (available >= 4)
                four.insert(pos, prefix);
            if (available >= 8)
                eight.insert(pos, prefix);
        }
    }

    const unsigned char* data;
    size_t size;
    size_t inserted = 0;
    MatchChain<3> three;
    MatchChain<4> four;
    MatchChain<8> eight;
};
} // namespace

int KWLZCodec::windowLimit(const unsigned char* data, size_t size, double level)
{
    if (!(level > 0.0))
        return static_cast<int>(maxDistance); // e^0: the entropy does not matter
    double entropy = 0.0;
    if (size > 0)
    {
        size_t counts[256] = {};
        for (size_t i = 0; i < size; ++i)
            ++counts[data[i]];
        for (size_t v = 0; v < 256; ++v)
        {
            if (counts[v] == 0)
                continue;
            const double p = static_cast<double>(counts[v]) / static_cast<double>(size);
            entropy -= p * std::log2(p);
        }
    }
    return static_cast<int>(static_cast<double>(maxDistance) * std::exp(-0.125 * std::max(0.0, level) * entropy));
}


bool KWLZCodec::encode(const KWData* source, KWData* destination, ProgressCallback progress, void* userData,
                       double level)
{
    if (source == nullptr || destination == nullptr)
        return false;
    std::vector<unsigned char> stream;
    auto collect = [](void* data, const unsigned char* bytes, size_t size) {
        auto* out = static_cast<std::vector<unsigned char>*>(data);
        out->insert(out->end(), bytes, bytes + size);
        return true;
    };
    if (!encodeTo(source->getPtr(), source->getSize(), collect, &stream, progress, userData, level))
        return false;
    destination->dealloc();
    if (!destination->alloc(stream.size(), false))
        return false;
    std::memcpy(destination->getPtr(), stream.data(), stream.size());
    return true;
}

bool KWLZCodec::encodeTo(const unsigned char* in, size_t n, StreamSink sink, void* sinkData, ProgressCallback progress,
                         void* userData, double level)
{
    if (sink == nullptr || (in == nullptr && n > 0))
        return false;
    if (n > UINT32_MAX - 1)
        return false; // N is a 32-bit field

    unsigned char head[KWLayout::streamHeaderSize];
    kw_writeU32(head, KWLayout::streamMagic);
    kw_writeU32(head + 4, static_cast<uint32_t>(n));
    // The writer's buffer is large; it lives on the heap, not on the caller's stack.
    const auto groups = std::make_unique<GroupWriter>(sink, sinkData);
    groups->header(head, sizeof head);

    const size_t window = static_cast<size_t>(std::max(0, std::min<int>(static_cast<int>(maxDistance), windowLimit(in, n, level))));
    MatchFinder finder(in, n);
    const size_t tenth = n / 10;
    size_t sinceReport = 0;

    size_t d = 0;
    while (d < n && groups->accepted())
    {
        const size_t remaining = n - d;
        const size_t maxLen = std::min({maxCopy, remaining, d});
        const size_t farthest = std::min({d, maxDistance, window});
        size_t length = 0;
        size_t distance = 0;
        if (maxLen >= minCopy && farthest >= minCopy)
            length = finder.find(d, maxLen, farthest, distance);
        if (length == 0)
        {
            groups->literal(in[d]);
            length = 1;
        }
        else
        {
            groups->copy(length, distance);
        }
        d += length;
        if (progress != nullptr)
        {
            sinceReport += length;
            if (sinceReport >= tenth)
            {
                progress(userData, static_cast<float>(d) / static_cast<float>(n));
                sinceReport -= tenth;
            }
        }
    }
    return groups->finish();
}

namespace
{
enum class GroupEnd
{
    open,   // all eight items read
    closed, // the end mark
    fault,
};

// The items of one group under its flag byte, from in[ip] to out[op]. With room the whole group
// fits in the input and the output, so only the copy distances need checks.
template <bool withRoom>
GroupEnd decodeGroup(unsigned flag, const unsigned char* in, size_t inSize, size_t& ip, unsigned char* out, size_t n,
                     size_t& op)
{
    for (unsigned bit = 0x80; bit != 0; bit >>= 1)
    {
        if (!withRoom && ip >= inSize)
            return GroupEnd::fault; // the input ends inside a group
        if ((flag & bit) == 0)
        {
            if (!withRoom && op >= n)
                return GroupEnd::fault;
            out[op++] = in[ip++];
            continue;
        }
        const unsigned b1 = in[ip];
        if (b1 == 0)
        {
            ++ip;
            return GroupEnd::closed;
        }
        if (!withRoom && inSize - ip < 2)
            return GroupEnd::fault;
        const size_t length = (b1 & 0x0F) + 2;
        const size_t distance = ((b1 >> 4) << 8) | in[ip + 1];
        ip += 2;
        if (distance == 0 || distance > op || (!withRoom && length > n - op))
            return GroupEnd::fault;
        unsigned char* dst = out + op;
        const unsigned char* src = dst - distance;
        if (withRoom && distance >= maxCopy)
            std::memcpy(dst, src, maxCopy); // the surplus is overwritten by what follows
        else if (distance >= length)
            std::memcpy(dst, src, length);
        else
            for (size_t i = 0; i < length; ++i)
                dst[i] = src[i];
        op += length;
    }
    return GroupEnd::open;
}
} // namespace

bool KWLZCodec::decode(const KWData* source, KWData* destination)
{
    if (source == nullptr || destination == nullptr || source->getSize() < KWLayout::streamHeaderSize + 1)
        return false;
    const unsigned char* in = source->getPtr();
    const size_t inSize = source->getSize();
    if (kw_readU32(in) != KWLayout::streamMagic)
        return false;
    const size_t n = kw_readU32(in + 4);
    // No group yields more than eight output bytes per input byte.
    if (n / 8 > inSize - KWLayout::streamHeaderSize)
        return false;

    // A buffer is never sized to 0, so a stream of N = 0 never decodes.
    destination->dealloc();
    if (!destination->alloc(n, false))
        return false;
    unsigned char* out = destination->getPtr();

    size_t ip = KWLayout::streamHeaderSize;
    size_t op = 0;
    // Each round reads one whole group, ended by its eighth token or an end-of-group token; a
    // group cut short fails at once, so the stream ends at the end of a group.
    while (ip < inSize)
    {
        const unsigned flag = in[ip++];
        if (flag == 0 && inSize - ip >= 8 && n - op >= 8)
        {
            std::memcpy(out + op, in + ip, 8);
            ip += 8;
            op += 8;
            continue;
        }
        const GroupEnd end = inSize - ip >= 16 && n - op >= 8 * maxCopy
                                 ? decodeGroup<true>(flag, in, inSize, ip, out, n, op)
                                 : decodeGroup<false>(flag, in, inSize, ip, out, n, op);
        if (end == GroupEnd::fault)
            return false;
    }
    return op == n;
}
