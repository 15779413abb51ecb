#include "KWLZCodec.h"

#include "KWByteOrder.h"
#include "KWData.h"
#include "KWPackage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t maxCopy = 17;
constexpr size_t minCopy = 3;
constexpr size_t maxDistance = 4095;
constexpr uint32_t none = UINT32_MAX;
constexpr unsigned maxHashBits = 13;

// Small inputs get small tables; the table size changes only the speed, never the matches.
unsigned hashBitsFor(size_t size)
{
    unsigned bits = 8;
    while (bits < maxHashBits && (size_t{1} << bits) < size)
        ++bits;
    return bits;
}

// Collects tokens into groups of eight.
class GroupWriter
{
public:
    explicit GroupWriter(std::vector<unsigned char>& out) : out(out) {}

    void literal(unsigned char byte)
    {
        bytes[used++] = byte;
        advance();
    }

    void copy(size_t length, size_t distance)
    {
        flag |= static_cast<unsigned char>(0x80u >> tokens);
        bytes[used++] = static_cast<unsigned char>(((distance >> 8) << 4) | (length - 2));
        bytes[used++] = static_cast<unsigned char>(distance & 0xFF);
        advance();
    }

    void finish()
    {
        flag |= static_cast<unsigned char>(0x80u >> tokens);
        bytes[used++] = 0;
        flush();
    }

private:
    void advance()
    {
        if (++tokens == 8)
            flush();
    }

    void flush()
    {
        out.push_back(flag);
        out.insert(out.end(), bytes, bytes + used);
        flag = 0;
        used = 0;
        tokens = 0;
    }

    std::vector<unsigned char>& out;
    unsigned char flag = 0;
    unsigned char bytes[16] = {};
    size_t used = 0;
    unsigned tokens = 0;
};

// Positions by their first K bytes, oldest first, so that a search can visit the window from its
// farthest end as the plain scan does.
template <size_t K>
class MatchChain
{
public:
    MatchChain(const unsigned char* data, size_t size)
        : data(data), size(size), shift(32 - hashBitsFor(size)), oldest(size_t{1} << hashBitsFor(size), none),
          newest(size_t{1} << hashBitsFor(size), none), newer(ring, none)
    {
    }

    void insertUpTo(size_t end)
    {
        for (; inserted < end && inserted + K <= size; ++inserted)
        {
            const uint32_t pos = static_cast<uint32_t>(inserted);
            // The slot's previous holder lies far behind the window; unhook it first, so that
            // every chain starts at a position whose slot still holds it.
            if (inserted >= ring)
            {
                const uint32_t old = pos - static_cast<uint32_t>(ring);
                const uint32_t oh = slotHash[old & mask];
                if (oldest[oh] == old)
                {
                    oldest[oh] = newer[old & mask];
                    if (oldest[oh] == none)
                        newest[oh] = none;
                }
            }
            newer[pos & mask] = none;
            const uint32_t h = hash(data + inserted);
            slotHash[pos & mask] = static_cast<uint16_t>(h);
            if (oldest[h] != none)
                newer[newest[h] & mask] = pos;
            else
                oldest[h] = pos;
            newest[h] = pos;
        }
        inserted = std::max(inserted, end);
    }

    // Longest copy at d of at most limit bytes (and at least K) from a distance in
    // [length, farthest]; of equal lengths the farthest distance wins. Answers 0 when there is none.
    size_t find(size_t d, size_t limit, size_t farthest, size_t& distance)
    {
        const uint32_t h = hash(data + d);
        const size_t low = d - farthest;
        uint32_t p = oldest[h];
        while (p != none && p < low)
            p = newer[p & mask];
        oldest[h] = p;
        if (p == none)
            newest[h] = none;

        const unsigned char* here = data + d;
        size_t best = K - 1;
        for (; p != none; p = newer[p & mask])
        {
            const size_t delta = d - p;
            if (delta <= best)
                break;
            const unsigned char* there = data + p;
            if (there[best] != here[best])
                continue;
            const size_t cap = std::min(limit, delta);
            const size_t m = matchLength(there, here, cap);
            if (m > best)
            {
                best = m;
                distance = delta;
                if (best == limit)
                    break;
            }
        }
        return best >= K ? best : 0;
    }

private:
    // Common prefix of the two places, at most cap (17 or less) bytes.
    size_t matchLength(const unsigned char* there, const unsigned char* here, size_t cap) const
    {
        size_t m = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (static_cast<size_t>(data + size - here) >= 24)
        {
            for (; m + 8 <= cap + 7 && m < cap; m += 8)
            {
                uint64_t a, b;
                std::memcpy(&a, there + m, 8);
                std::memcpy(&b, here + m, 8);
                if (a != b)
                    return std::min(cap, m + static_cast<size_t>(__builtin_ctzll(a ^ b) >> 3));
            }
            return cap;
        }
#endif
        while (m < cap && there[m] == here[m])
            ++m;
        return m;
    }

    // Twice the window: a position's slot is reused only long after it left the window.
    static constexpr size_t ring = 8192;
    static constexpr uint32_t mask = ring - 1;

    uint32_t hash(const unsigned char* p) const
    {
        if constexpr (K == 8)
        {
            uint64_t v;
            std::memcpy(&v, p, 8);
            return static_cast<uint32_t>((v * 0x9E3779B97F4A7C15ull) >> 32) >> shift;
        }
        else
        {
            uint32_t v = 0;
            for (size_t i = 0; i < K; ++i)
                v = (v << 8) | p[i];
            return (v * 2654435761u) >> shift;
        }
    }

    const unsigned char* data;
    size_t size;
    unsigned shift;
    std::vector<uint32_t> oldest;
    std::vector<uint32_t> newest;
    std::vector<uint32_t> newer;
    std::vector<uint16_t> slotHash = std::vector<uint16_t>(ring, 0);
    size_t inserted = 0;
};

// Every copy of length 8 or more shares its first 8 bytes with the text at d, every copy of 4 or
// more its first 4. So the longest copy, and the farthest one of that length, is found in the
// chain of the longest prefix that has one; the shorter chains are searched only when the longer
// ones found nothing, and only up to the length below the next chain's prefix.
class MatchFinder
{
public:
    MatchFinder(const unsigned char* data, size_t size) : three(data, size), four(data, size), eight(data, size) {}

    size_t find(size_t d, size_t remaining, size_t maxLen, size_t farthest, size_t& distance)
    {
        three.insertUpTo(d);
        four.insertUpTo(d);
        eight.insertUpTo(d);
        if (maxLen >= 8 && remaining >= 8)
            if (const size_t length = eight.find(d, maxLen, farthest, distance))
                return length;
        if (maxLen >= 4 && remaining >= 4)
            if (const size_t length = four.find(d, std::min<size_t>(maxLen, 7), farthest, distance))
                return length;
        return three.find(d, 3, farthest, distance);
    }

private:
    MatchChain<3> three;
    MatchChain<4> four;
    MatchChain<8> eight;
};
} // namespace

int KWLZCodec::windowLimit(const unsigned char* data, size_t size, double level)
{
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
    const size_t n = source->getSize();
    if (n > UINT32_MAX - 1)
        return false; // N is a 32-bit field
    const unsigned char* in = source->getPtr();

    std::vector<unsigned char> out;
    out.reserve(KWLayout::streamHeaderSize + n + n / 8 + 3);
    out.resize(KWLayout::streamHeaderSize);
    kw_writeU32(out.data(), KWLayout::streamMagic);
    kw_writeU32(out.data() + 4, static_cast<uint32_t>(n));

    const size_t window = static_cast<size_t>(std::max(0, std::min<int>(static_cast<int>(maxDistance), windowLimit(in, n, level))));
    GroupWriter groups(out);
    MatchFinder finder(in, n);
    const size_t tenth = n / 10;
    size_t sinceReport = 0;

    size_t d = 0;
    while (d < n)
    {
        const size_t remaining = n - d;
        const size_t maxLen = std::min({maxCopy, remaining, d});
        const size_t farthest = std::min({d, maxDistance, window});
        size_t length = 0;
        size_t distance = 0;
        if (remaining >= minCopy && maxLen >= minCopy && farthest >= minCopy)
        {
            length = finder.find(d, remaining, maxLen, farthest, distance);
        }
        if (length == 0)
        {
            groups.literal(in[d]);
            length = 1;
        }
        else
        {
            groups.copy(length, distance);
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
    groups.finish();

    destination->dealloc();
    if (!destination->alloc(out.size(), false))
        return false;
    std::memcpy(destination->getPtr(), out.data(), out.size());
    return true;
}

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

    destination->dealloc();
    if (n > 0 && !destination->alloc(n, false))
        return false;
    unsigned char* out = destination->getPtr();

    size_t ip = KWLayout::streamHeaderSize;
    size_t op = 0;
    bool closed = false;
    while (ip < inSize)
    {
        const unsigned flag = in[ip++];
        closed = false;
        if (flag == 0 && inSize - ip >= 8 && n - op >= 8)
        {
            std::memcpy(out + op, in + ip, 8);
            ip += 8;
            op += 8;
            continue;
        }
        // A whole group fits in the input and the output: only the copy distances need checks.
        if (inSize - ip >= 16 && n - op >= 8 * maxCopy)
        {
            for (unsigned bit = 0x80; bit != 0; bit >>= 1)
            {
                if ((flag & bit) == 0)
                {
                    out[op++] = in[ip++];
                    continue;
                }
                const unsigned b1 = in[ip];
                if (b1 == 0)
                {
                    ++ip;
                    closed = true;
                    break;
                }
                const size_t length = (b1 & 0x0F) + 2;
                const size_t distance = ((b1 >> 4) << 8) | in[ip + 1];
                ip += 2;
                if (distance == 0 || distance > op)
                    return false;
                unsigned char* dst = out + op;
                const unsigned char* src = dst - distance;
                if (distance >= maxCopy)
                    std::memcpy(dst, src, maxCopy); // the surplus is overwritten by what follows
                else if (distance >= length)
                    std::memcpy(dst, src, length);
                else
                    for (size_t i = 0; i < length; ++i)
                        dst[i] = src[i];
                op += length;
            }
            continue;
        }
        for (unsigned bit = 0x80; bit != 0; bit >>= 1)
        {
            if (ip >= inSize)
                return false; // the input ends inside a group
            if ((flag & bit) == 0)
            {
                if (op >= n)
                    return false;
                out[op++] = in[ip++];
                continue;
            }
            const unsigned b1 = in[ip];
            if (b1 == 0)
            {
                ++ip;
                closed = true;
                break;
            }
            if (inSize - ip < 2)
                return false;
            const size_t length = (b1 & 0x0F) + 2;
            const size_t distance = ((b1 >> 4) << 8) | in[ip + 1];
            ip += 2;
            if (distance == 0 || distance > op || length > n - op)
                return false;
            unsigned char* dst = out + op;
            const unsigned char* src = dst - distance;
            for (size_t i = 0; i < length; ++i)
                dst[i] = src[i];
            op += length;
        }
    }
    return closed && op == n;
}
