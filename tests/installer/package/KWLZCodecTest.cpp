#include "KWByteOrder.h"
#include "KWData.h"
#include "KWLZCodec.h"
#include "KWNodeContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

void load(KWData& data, const Bytes& bytes)
{
    // Dropping the old buffer first means empty input leaves nothing allocated, and memcpy is not
    // reached.
    data.dealloc();
    if (!bytes.empty())
    {
        data.alloc(bytes.size(), false);
        std::memcpy(data.getPtr(), bytes.data(), bytes.size());
    }
}

Bytes contents(const KWData& data)
{
    return Bytes(data.getPtr(), data.getPtr() + data.getSize());
}

// A failed encode is reported by EXPECT_TRUE but does not stop the caller, which then compares
// whatever the output holds.
Bytes encode(const Bytes& input, double level = 0.0)
{
    KWData in, out;
    load(in, input);
    KWLZCodec codec;
    EXPECT_TRUE(codec.encode(&in, &out, nullptr, nullptr, level));
    return contents(out);
}

// The output is copied out even when decoding fails, so a test can also check how much a refused
// stream produced.
bool decode(const Bytes& stream, Bytes& output)
{
    KWData in, out;
    load(in, stream);
    KWLZCodec codec;
    const bool ok = codec.decode(&in, &out);
    output = contents(out);
    return ok;
}

// The header is four magic bytes followed by n, the decoded length, at offset 4. The groups go in
// unchecked, so malformed streams can be built too.
Bytes stream(uint32_t n, const Bytes& groups)
{
    Bytes s = {'k', 'w', '7', '7', 0, 0, 0, 0};
    kw_writeU32(s.data() + 4, n);
    for (const unsigned char b : groups)
        s.push_back(b);
    return s;
}

// The encoder's rule written as the plain scan over the window: for each length from 3 up, try
// the start positions from the farthest to the nearest allowed one.
Bytes plainScanEncode(const Bytes& src, double level)
{
    const size_t n = src.size();
    // The level can only narrow the search: the limit is at most the 4095 that twelve distance
    // bits can hold.
    const size_t window = static_cast<size_t>(KWLZCodec::windowLimit(src.data(), n, level));
    Bytes out = stream(static_cast<uint32_t>(n), {});
    unsigned char flag = 0;
    Bytes tokens;
    int count = 0;
    auto flush = [&] {
        out.push_back(flag);
        out.insert(out.end(), tokens.begin(), tokens.end());
        flag = 0;
        tokens.clear();
        count = 0;
    };
    size_t d = 0;
    while (d < n)
    {
        const size_t remaining = n - d;
        // A copy is at most 17 bytes, since its length is stored less 2 in four bits. It cannot
        // run past the input, and the cap at d follows from the rule that the distance is never
        // below the length.
        const size_t maxLen = std::min<size_t>({17, remaining, d});
        const size_t farthest = std::min<size_t>({d, 4095, window});
        size_t bestLen = 0, bestDist = 0;
        if (remaining >= 3 && maxLen >= 3)
        {
            // Each longer length starts again from the farthest position, so the result is the
            // longest copy and, among equals, the most distant one. In abcabcabc, position 6
            // matches at distances 6 and 3, and 6 is taken.
            for (size_t len = 3; len <= maxLen; ++len)
            {
                bool found = false;
                // Stopping at dist == len keeps source and target from overlapping. As len is at
                // least 3, the unsigned counter cannot wrap below zero.
                for (size_t dist = farthest; dist >= len; --dist)
                    if (std::memcmp(&src[d - dist], &src[d], len) == 0)
                    {
                        found = true;
                        bestLen = len;
                        bestDist = dist;
                        break;
                    }
                // Giving up here loses nothing: a longer match at some distance would also have
                // matched at this length.
                if (!found)
                    break;
            }
        }
        if (bestLen == 0)
        {
            tokens.push_back(src[d]);
            d += 1;
        }
        else
        {
            flag |= static_cast<unsigned char>(0x80 >> count);
            // The high four bits carry the top of the distance and the low four the length less 2.
            // Distance 300 and length 10 give 0x18, then 0x2C. A length of at least 3 keeps this
            // byte from being zero, which would read as the end token.
            tokens.push_back(static_cast<unsigned char>(((bestDist >> 8) << 4) | (bestLen - 2)));
            tokens.push_back(static_cast<unsigned char>(bestDist & 0xFF));
            d += bestLen;
        }
        if (++count == 8)
            flush();
    }
    // A full group has already been flushed, so count is 0 to 7 here and the end bit fits. When
    // count is 0 the end token gets a group of its own, with flag 0x80.
    flag |= static_cast<unsigned char>(0x80 >> count);
    tokens.push_back(0);
    flush();
    return out;
}

// Values are taken straight from mt19937, whose sequence the C++ standard fixes, so a seed gives
// the same bytes on every platform. An alphabet of 3 yields only 0, 1 and 2, which makes short
// matches very common.
Bytes randomBytes(size_t n, unsigned seed, int alphabet = 256)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b)
        c = static_cast<unsigned char>(rng() % static_cast<unsigned>(alphabet));
    return b;
}

Bytes textBytes(size_t n)
{
    static const char* words[] = {"the ", "stereo ", "field ", "places ", "a ", "signal ", "with ", "delay ",
                                  "panning ", "and ", "width ", "\n", "Tavro ", "installer ", "package "};
    std::mt19937 rng(7);
    Bytes b;
    while (b.size() < n)
    {
        // The divisor must equal the number of entries in words.
        const char* w = words[rng() % 15];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    b.resize(n);
    return b;
}

// Each 4096-byte stretch starts with 1500 zeros, followed by a ramp of i % 7 in which every index
// divisible by 13 gets a random byte, so long runs alternate with matches that keep being broken.
Bytes repetitive(size_t n)
{
    Bytes b(n);
    std::mt19937 rng(3);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>((i % 4096 < 1500) ? 0 : (i % 13 == 0 ? rng() % 256 : i % 7));
    return b;
}

// A random block repeated with one byte changed in each copy: many equally long copies at
// different distances, so the farthest-first tie rule decides every token.
Bytes nearRepeats(size_t n, size_t block)
{
    std::mt19937 rng(11);
    Bytes base = randomBytes(block, 12);
    Bytes b;
    while (b.size() < n)
    {
        // Each copy starts from the untouched base, so changes do not pile up and two copies
        // differ in at most two places.
        Bytes copy = base;
        copy[rng() % block] = static_cast<unsigned char>(rng());
        b.insert(b.end(), copy.begin(), copy.end());
    }
    b.resize(n);
    return b;
}

// Random bytes with short snippets copied from 3000 to 12000 bytes back: copies right at and
// beyond the window's far end, and chains that go unvisited for longer than the window.
Bytes farSnippets(size_t n)
{
    std::mt19937 rng(13);
    Bytes b = randomBytes(3000, 14);
    while (b.size() < n)
    {
        for (int i = 0; i < 200; ++i)
            b.push_back(static_cast<unsigned char>(rng()));
        // The 200 bytes just added make b at least 3200 long, so the modulus is never zero. back
        // stays below b.size(): at 3200 bytes it is 3000 to 3199, and from is 1 to 200.
        const size_t back = 3000 + rng() % std::min<size_t>(9000, b.size() - 3000);
        const size_t length = 3 + rng() % 28;
        const size_t from = b.size() - back;
        for (size_t i = 0; i < length; ++i)
            b.push_back(b[from + i]);
    }
    b.resize(n);
    return b;
}

// Runs of one byte of every length from 1 to 40 between random bytes: copies whose distance
// would be shorter than their length, and repeats longer than the longest copy.
Bytes runs(size_t n)
{
    std::mt19937 rng(15);
    Bytes b;
    // The run length goes from 1 to 40 and then back to 1.
    for (size_t run = 1; b.size() < n; run = run % 40 + 1)
    {
        b.insert(b.end(), run, static_cast<unsigned char>(rng() % 3));
        b.push_back(static_cast<unsigned char>(rng()));
    }
    b.resize(n);
    return b;
}

// A random block followed by 600 bytes that repeat it with period `gap`: every copy lies
// exactly `gap` bytes back.
Bytes blockAgain(size_t gap)
{
    Bytes b = randomBytes(gap, 16);
    // b grows with each step, so the index moves along with it and the block repeats for as long
    // as the loop runs. A gap of 4095 is the farthest a copy can reach; 4096 is one too far.
    for (int i = 0; i < 600; ++i)
        b.push_back(b[b.size() - gap]);
    return b;
}

// The content differs between machines, so it suits only comparisons and round trips, not fixed
// expected bytes. If the file can't be opened, the result is empty.
Bytes machineCode(size_t n)
{
    std::ifstream in("/bin/sh", std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() > n)
        b.resize(n);
    return b;
}
} // namespace

TEST(KWLZCodec, GoldenStreams)
{
    const struct
    {
        Bytes input;
        Bytes expected;
    } cases[] = {
        {{0x61, 0x62, 0x63, 0x61, 0x62, 0x63, 0x61, 0x62, 0x63},
         stream(9, {0x1C, 0x61, 0x62, 0x63, 0x01, 0x03, 0x01, 0x06, 0x00})},
        {{0x41}, stream(1, {0x40, 0x41, 0x00})},
        {{}, stream(0, {0x80, 0x00})},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(encode(c.input), c.expected);
        Bytes back;
        // N = 0 never decodes: a buffer is never sized to nothing.
        EXPECT_EQ(decode(c.expected, back), !c.input.empty());
        EXPECT_EQ(back, c.input);
    }
}

TEST(KWLZCodec, RoundTrips)
{
    const std::vector<std::pair<const char*, Bytes>> inputs = {
        {"one byte", {0x00}},
        {"two bytes", {0xFF, 0xFF}},
        {"text", textBytes(50000)},
        {"random", randomBytes(70000, 1)},
        {"zeros", Bytes(100000, 0)},
        {"repetitive", repetitive(90000)},
        {"machine code", machineCode(120000)},
        {"full group before the end", Bytes{1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& [name, input] : inputs)
        for (double level : {0.0, 1.0})
        {
            const Bytes packed = encode(input, level);
            Bytes back;
            EXPECT_TRUE(decode(packed, back)) << name;
            EXPECT_EQ(back, input) << name << " level " << level;
        }
    // Eight literals fill a group, so the end token stands alone.
    const Bytes eight = encode({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(Bytes(eight.end() - 2, eight.end()), (Bytes{0x80, 0x00}));
}

// Equal output is a stricter demand than a correct round trip: the codec must pick the same length
// and distance as the plain scan at every token. Levels above 0 repeat this with the window
// narrowed for inputs of high entropy.
TEST(KWLZCodec, FastSearchMatchesThePlainScan)
{
    const std::vector<std::pair<const char*, Bytes>> inputs = {
        {"text", textBytes(12000)},
        {"random", randomBytes(6000, 2)},
        {"small alphabet", randomBytes(12000, 3, 3)},
        {"zeros", Bytes(9000, 0)},
        {"repetitive", repetitive(12000)},
        {"machine code", machineCode(12000)},
        {"period 2", [] { Bytes b(9000); for (size_t i = 0; i < b.size(); ++i) b[i] = i % 2 ? 'a' : 'b'; return b; }()},
        {"near repeats of 300", nearRepeats(12000, 300)},
        {"near repeats of 7", nearRepeats(9000, 7)},
        {"far snippets", farSnippets(30000)},
        {"runs", runs(12000)},
        {"copy 4095 back", blockAgain(4095)},
        {"copy 4096 back", blockAgain(4096)},
        {"copy 17 back", blockAgain(17)},
    };
    for (const auto& [name, input] : inputs)
        for (double level : {0.0, 0.5, 2.0})
            EXPECT_EQ(encode(input, level), plainScanEncode(input, level)) << name << " level " << level;
}

TEST(KWLZCodec, FastSearchMatchesThePlainScanNearTheEnd)
{
    // Every short length: the last positions have fewer than 8, 4 or 3 bytes left.
    const Bytes pattern = nearRepeats(64, 5);
    for (size_t n = 0; n <= pattern.size(); ++n)
    {
        const Bytes input(pattern.begin(), pattern.begin() + static_cast<long>(n));
        EXPECT_EQ(encode(input), plainScanEncode(input, 0.0)) << n << " bytes";
        // Among zeros the first copy becomes possible at six bytes: three literals, then length 3
        // at distance 3.
        const Bytes zeros(n, 0);
        EXPECT_EQ(encode(zeros), plainScanEncode(zeros, 0.0)) << n << " zero bytes";
    }
}

TEST(KWLZCodec, LevelShrinksTheWindowOnHighEntropy)
{
    Bytes data(4096); // every byte value equally often: 8 bits per byte
    // The cast wraps at 256, so each value occurs 16 times.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(KWLZCodec::windowLimit(data.data(), data.size(), 0.0), 4095);
    EXPECT_EQ(KWLZCodec::windowLimit(data.data(), data.size(), -3.0), 4095);
    EXPECT_EQ(KWLZCodec::windowLimit(data.data(), data.size(), 1.0), 1506); // 4095 / e
    // This is 4095 / e^2, about 554.2, without the fraction. A negative level above acts like 0.
    EXPECT_EQ(KWLZCodec::windowLimit(data.data(), data.size(), 2.0), 554);
    const Bytes flat(4096, 7);
    // A single repeated value has zero entropy, so even a high level leaves the window whole.
    EXPECT_EQ(KWLZCodec::windowLimit(flat.data(), flat.size(), 5.0), 4095);
}

// A prefix decodes only where a group ends after all N bytes: that is, when all it drops is a
// lone end-of-group token after a full group; then it holds the whole input.
TEST(KWLZCodec, EveryTruncatedPrefixIsRefused)
{
    for (const Bytes& input : {textBytes(3000), Bytes{0x41}, Bytes{}, repetitive(2000), Bytes{1, 2, 3, 4, 5, 6, 7, 8}})
    {
        const Bytes packed = encode(input);
        for (size_t cut = 0; cut < packed.size(); ++cut)
        {
            Bytes back;
            if (!decode(Bytes(packed.begin(), packed.begin() + static_cast<long>(cut)), back))
                continue;
            EXPECT_EQ(cut, packed.size() - 2) << "prefix of " << cut << " of " << packed.size();
            EXPECT_EQ(Bytes(packed.end() - 2, packed.end()), (Bytes{0x80, 0x00}));
            EXPECT_EQ(back, input);
        }
    }
    // Eight literals fill the last group: the stream without its lone end token still holds them.
    const Bytes eight = encode({1, 2, 3, 4, 5, 6, 7, 8});
    Bytes back;
    EXPECT_TRUE(decode(Bytes(eight.begin(), eight.end() - 2), back));
    EXPECT_EQ(back, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(KWLZCodec, MalformedStreamsAreRefused)
{
    Bytes literals8 = {0x00, 1, 2, 3, 4, 5, 6, 7, 8};
    const struct
    {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"header only", stream(0, {})},
        {"N = 0 with an end token", stream(0, {0x80, 0x00})},
        {"N = 0 with a literal", stream(0, {0x40, 0x41, 0x00})},
        {"wrong magic", Bytes{'k', 'w', '7', '8', 0, 0, 0, 1, 0x40, 0x41, 0x00}},
        {"empty stream claiming five bytes", stream(5, {0x80, 0x00})},
        {"fewer bytes than N", stream(4, {0x00, 1, 2, 3, 0x80, 0x00})},
        {"more literals than N", stream(3, literals8)},
        {"copy before the first byte", stream(4, {0x40, 0x41, 0x01, 0x02, 0x00})},
        {"copy at distance 0", stream(5, {0x40, 0x41, 0x02, 0x00, 0x00})},
        {"copy past N", stream(4, {0x30, 0x41, 0x42, 0x01, 0x02, 0x00})},
        {"copy cut after B1", stream(5, {0x20, 0x41, 0x42, 0x01})},
        {"a flag byte with no token", stream(8, {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x80})},
        {"group cut short", stream(3, {0x00, 1, 2, 3})},
        {"N beyond what the bytes can hold", stream(0xFFFFFFFFu, {0x80, 0x00})},
        {"N just beyond eight bytes per input byte", stream(17, {0x80, 0x00})},
    };
    for (const auto& c : cases)
    {
        Bytes out;
        EXPECT_FALSE(decode(c.stream, out)) << c.what;
        EXPECT_LE(out.size(), 17u) << c.what;
    }
}

TEST(KWLZCodec, DecoderDetails)
{
    Bytes out;
    // A stream may end with a full group: its eighth token ends it as an end token would.
    ASSERT_TRUE(decode(stream(8, {0x00, 1, 2, 3, 4, 5, 6, 7, 8}), out));
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    const std::string twoFull = "abcdefghabcijklmno";
    ASSERT_TRUE(decode(stream(18, {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', //
                                   0x80, 0x01, 0x08, 'i', 'j', 'k', 'l', 'm', 'n', 'o'}),
                       out));
    EXPECT_EQ(out, Bytes(twoFull.begin(), twoFull.end()));

    // B1 = 0x10, B2 = 0x00: length 2 at distance 256.
    Bytes groups;
    Bytes expected;
    for (int g = 0; g < 32; ++g)
    {
        groups.push_back(0x00);
        for (int i = 0; i < 8; ++i)
        {
            groups.push_back(static_cast<unsigned char>(g * 8 + i));
            expected.push_back(static_cast<unsigned char>(g * 8 + i));
        }
    }
    groups.insert(groups.end(), {0xC0, 0x10, 0x00, 0x00});
    expected.push_back(0);
    expected.push_back(1);
    ASSERT_TRUE(decode(stream(258, groups), out));
    EXPECT_EQ(out, expected);

    // An end-of-group token in the middle only ends its group.
    ASSERT_TRUE(decode(stream(3, {0x40, 'a', 0x00, 0x20, 'b', 'c', 0x00}), out));
    EXPECT_EQ(out, (Bytes{'a', 'b', 'c'}));
}

TEST(KWLZCodec, ProgressReportsReachTheEnd)
{
    const Bytes input = textBytes(10000);
    KWData in, out;
    load(in, input);
    std::vector<float> reports;
    KWLZCodec codec;
    ASSERT_TRUE(codec.encode(
        &in, &out, [](void* user, float f) { static_cast<std::vector<float>*>(user)->push_back(f); }, &reports, 0.0));
    // This has to be an ASSERT, since back() below needs a report to exist. The bounds allow for
    // roughly one report per tenth of the input.
    ASSERT_GE(reports.size(), 9u);
    EXPECT_LE(reports.size(), 11u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_FLOAT_EQ(reports.back(), 1.0f);
}

// A sink that refuses a piece stops the encoder there: nothing more is compressed or handed on.
TEST(KWLZCodec, ARefusingSinkStopsTheEncoder)
{
    // Random bytes hardly compress, so the output is about as large as the input and a first piece
    // is due long before the end.
    const Bytes input = randomBytes(1 << 20, 5);
    struct Seen
    {
        int pieces = 0;
        float progress = 0.0f;
    } seen;
    // The sink and the progress callback each get their own user pointer; here both point to seen.
    const bool ok = KWLZCodec::encodeTo(
        input.data(), input.size(),
        [](void* data, const unsigned char*, size_t) {
            ++static_cast<Seen*>(data)->pieces;
            return false;
        },
        &seen, [](void* user, float f) { static_cast<Seen*>(user)->progress = f; }, &seen, 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(seen.pieces, 1);
    EXPECT_LT(seen.progress, 0.5f) << "the encoder went on after the sink refused";
}

// The writer and the installer share one rule for a node's content: an empty file has none at
// all, any other a stream, and an empty stream (N = 0) stands for nothing that installs.
TEST(KWNodeContent, AnEmptyFileHasNoStream)
{
    const auto pack = [](const Bytes& plain) {
        Bytes content;
        EXPECT_TRUE(KWNodeContent::pack(
            plain.data(), plain.size(),
            [](void* out, const unsigned char* bytes, size_t size) {
                static_cast<Bytes*>(out)->insert(static_cast<Bytes*>(out)->end(), bytes, bytes + size);
                return true;
            },
            &content, nullptr, nullptr, 0.0));
        return content;
    };
    const auto unpack = [](const Bytes& content, Bytes& plain) {
        KWData out;
        const bool ok = KWNodeContent::unpack(content.data(), content.size(), out);
        plain = contents(out);
        return ok;
    };
    Bytes plain{1};
    EXPECT_EQ(pack({}), Bytes{});
    EXPECT_TRUE(unpack({}, plain));
    EXPECT_EQ(plain, Bytes{});
    EXPECT_FALSE(unpack(stream(0, {0x80, 0x00}), plain));
    const Bytes text = textBytes(500);
    EXPECT_EQ(pack(text), encode(text));
    EXPECT_TRUE(unpack(pack(text), plain));
    EXPECT_EQ(plain, text);
}
