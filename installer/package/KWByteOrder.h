/*
 * Builds and splits 32-bit values byte by byte, so the result depends neither on the host's byte
 * order nor on the pointer's alignment.
 */
#pragma once

#include <cstdint>

// Big-endian 32-bit fields of the package records. Callers make sure four bytes are there.
const char* kw_buftoint32(const char* p, int* out);
char* kw_int32tobuf(char* p, int32_t value);

inline uint32_t kw_readU32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
           | (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// The bytes FF FF FF FE give -2.
inline int32_t kw_readI32(const unsigned char* p)
{
    return static_cast<int32_t>(kw_readU32(p));
}

inline void kw_writeU32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Each char passes through unsigned char, or a negative one would set all the higher bits. 'a',
// 'b', 'c', 'd' gives 0x61626364.
constexpr uint32_t kw_magic(char a, char b, char c, char d)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24)
           | (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16)
           | (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8)
           | static_cast<uint32_t>(static_cast<unsigned char>(d));
}
