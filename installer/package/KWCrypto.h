#pragma once

#include <cstddef>
#include <cstdint>

// Running state of an MD5 digest (RFC 1321).
struct md5Context
{
    uint32_t state[4];
    uint64_t bitCount;
    unsigned char buffer[64];
    unsigned char digest[16];
};

// MD5 serves the package format only as a checksum against accidental corruption of the
// bundle; it proves nothing about who made a package.
class KWCrypto
{
public:
    static void md5Init(md5Context* context);
    static void md5Update(md5Context* context, const unsigned char* data, size_t length);
    static void md5Final(md5Context* context);

    // The digest of the bytes, left in context->digest.
    static void md5(const char* data, size_t length, md5Context* context);
};
