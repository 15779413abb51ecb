/*
 * Computes MD5 digests, either in one call or piece by piece. A digest needs md5Init once,
 * md5Update for each piece in order, then md5Final, all on the same context. The context carries
 * the running state, the count of bits so far and the bytes that do not yet fill a 64-byte block;
 * transform mixes each full block into the state.
 */
#include "KWCrypto.h"

#include <cstring>

namespace
{
constexpr uint32_t sineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr unsigned shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Needs c between 1 and 31, since a shift by 32 is undefined; the shifts table holds 4 to 23.
inline uint32_t rotl(uint32_t x, unsigned c)
{
    return (x << c) | (x >> (32 - c));
}

// Mixes one block into the state in 64 steps. All additions wrap at 32 bits, which the algorithm
// relies on, so the types must stay uint32_t.
void transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t m[16];
    // Words are put together byte by byte, lowest first, so the digest does not depend on the
    // machine's byte order and block needs no alignment.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8)
               | (static_cast<uint32_t>(block[i * 4 + 2]) << 16) | (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (unsigned i = 0; i < 64; ++i)
    {
        uint32_t f;
        unsigned g;
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            // Each group of 16 steps reads all 16 words once in its own order; here steps 16, 17
            // and 18 take words 1, 6 and 11.
            g = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The four values move round by one place per step. The old d has to be saved before it is
        // overwritten, because it becomes the new a.
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + rotl(a + f + sineTable[i] + m[g], shifts[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
} // namespace

void KWCrypto::md5Init(md5Context* context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->bitCount = 0;
    std::memset(context->buffer, 0, sizeof context->buffer);
    std::memset(context->digest, 0, sizeof context->digest);
}

void KWCrypto::md5Update(md5Context* context, const unsigned char* data, size_t length)
{
    // The fill level of buffer is not stored but derived from bitCount, so it has to be read
    // before the count grows.
    size_t used = static_cast<size_t>((context->bitCount >> 3) & 63);
    context->bitCount += static_cast<uint64_t>(length) << 3;
    if (used > 0)
    {
        // Tops up a partly filled block first. With 60 bytes waiting and 10 new ones, 4 complete
        // the block and the other 6 end up at the start of buffer.
        const size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(context->buffer + used, data, take);
        used += take;
        data += take;
        length -= take;
        if (used < 64)
            return;
        transform(context->state, context->buffer);
    }
    for (; length >= 64; data += 64, length -= 64)
        transform(context->state, data);
    if (length > 0)
        std::memcpy(context->buffer, data, length);
}

void KWCrypto::md5Final(md5Context* context)
{
    // Saved before padding, because the md5Update calls below count the padding as well and the
    // digest must cover the message's own length.
    const uint64_t bits = context->bitCount;
    unsigned char tail[72] = {0x80};
    const size_t used = static_cast<size_t>((bits >> 3) & 63);
    // Pads to 56 bytes within a block, leaving 8 for the length. With 55 bytes used it adds 1,
    // with 56 it adds 64, so the 0x80 marker goes in even when a further block is needed.
    const size_t pad = used < 56 ? 56 - used : 120 - used;
    unsigned char lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    md5Update(context, tail, pad);
    // These 8 bytes complete the block exactly, so the last transform has run before the state is
    // read out. The context then needs md5Init before another message.
    md5Update(context, lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            context->digest[i * 4 + j] = static_cast<unsigned char>(context->state[i] >> (8 * j));
}

void KWCrypto::md5(const char* data, size_t length, md5Context* context)
{
    md5Init(context);
    md5Update(context, reinterpret_cast<const unsigned char*>(data), length);
    md5Final(context);
}
