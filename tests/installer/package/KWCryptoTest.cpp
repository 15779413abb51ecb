/*
 * Checks the MD5 code against known digests and checks that data fed in pieces gives the same
 * digest as a single call. Both tests compare digests as lowercase hex text, which keeps failures
 * readable.
 */
#include "KWCrypto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
std::string hex(const unsigned char digest[16])
{
    std::string out;
    char two[3];
    for (int i = 0; i < 16; ++i)
    {
        // The leading zero is kept, so 16 bytes always give 32 digits; the buffer holds two of
        // them and the NUL.
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        out += two;
    }
    return out;
}
}

TEST(KWCrypto, Rfc1321TestSuite)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, expected] : cases)
    {
        md5Context context;
        KWCrypto::md5(text.data(), text.size(), &context);
        EXPECT_EQ(hex(context.digest), expected) << '"' << text << '"';
    }
}

TEST(KWCrypto, PiecewiseUpdatesMatchOneCall)
{
    // The bytes are i * 7 cut to eight bits. As 7 is odd, they run through all 256 values before
    // they repeat.
    std::string data;
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i * 7);
    md5Context whole;
    KWCrypto::md5(data.data(), data.size(), &whole);
    // The steps lie below, at and just above MD5's 64-byte block; 200 spans more than three blocks
    // in one update.
    for (size_t step : {1u, 3u, 63u, 64u, 65u, 200u})
    {
        md5Context parts;
        KWCrypto::md5Init(&parts);
        // The last piece may be shorter: with step 63 it has 1000 - 15 * 63 = 55 bytes.
        for (size_t at = 0; at < data.size(); at += step)
            KWCrypto::md5Update(&parts, reinterpret_cast<const unsigned char*>(data.data()) + at,
                                std::min(step, data.size() - at));
        KWCrypto::md5Final(&parts);
        EXPECT_EQ(hex(parts.digest), hex(whole.digest)) << "step " << step;
    }
}
