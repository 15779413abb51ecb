/*
 * A single libFuzzer target that covers four readers, with the first input byte choosing which one
 * gets the rest. Package and bundle input has its digests recomputed before use, so that mutations
 * get past the digest check. A broken promise ends the process with abort, which the fuzzer
 * records as a crash, while refused input simply returns. The helpers for packages and bundles
 * work on their own copies of the bytes.
 */
#include "FuzzInput.h"
#include "KWBundleReader.h"
#include "KWByteOrder.h"
#include "KWCrypto.h"
#include "KWData.h"
#include "KWLZCodec.h"
#include "KWNodeIterator.h"
#include "KWPackage.h"
#include "KWWIDataHelper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
void load(KWData& data, const unsigned char* bytes, size_t size)
{
    // Empty input leaves the KWData untouched and skips the copy.
    if (size > 0)
    {
        data.alloc(size, false);
        std::memcpy(data.getPtr(), bytes, size);
    }
}

// Random bytes almost never carry a matching digest; set it so the fuzzer reaches the walk.
void fixDigest(unsigned char* package, size_t size)
{
    if (size < KWLayout::packageDigestedFrom)
        return;
    md5Context md5;
    KWCrypto::md5(reinterpret_cast<const char*>(package + 20), size - 20, &md5);
    // The digest takes bytes 4 to 19 and covers those from 20 on, so storing it does not alter
    // what was hashed.
    std::memcpy(package + 4, md5.digest, 16);
}

// Taken by value because fixDigest writes into the bytes, and libFuzzer does not allow a target to
// change its input.
void fuzzPackageRecord(std::vector<unsigned char> bytes)
{
    fixDigest(bytes.data(), bytes.size());
    // An exact-size heap copy, so that any read past the end is caught.
    auto* exact = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty())
        std::memcpy(exact, bytes.data(), bytes.size());
    const auto* package = reinterpret_cast<const KWPackage*>(exact);
    KWErrorText error;
    // Neither result stops the run: the walk below also has to survive records that the verifier
    // refuses.
    KWWIDataHelper::verifyPackage(package, bytes.size(), error);
    KWWIDataHelper::getPackageInfo(package, bytes.size());
    KWNodeIterator nodes(exact, bytes.size());
    KWNodeView node;
    KWLZCodec codec;
    while (nodes.next(node))
    {
        // A name that could lead out of the install folder must not come from the iterator,
        // whatever the record holds.
        if (!KWNodeIterator::isSafeRelativePath(node.name))
            std::abort();
        KWData packed, plain;
        load(packed, node.content, node.contentSize);
        codec.decode(&packed, &plain);
    }
    std::free(exact);
}

void fuzzBundleFile(std::vector<unsigned char> bytes)
{
    // Fix the digests of the packages where their length fields put them.
    size_t at = 16;
    while (at + KWLayout::packageHeaderSize <= bytes.size())
    {
        const int32_t length = kw_readI32(bytes.data() + at + KWLayout::packageLengthOffset);
        // A length must be positive for the walk to advance, and must fit in what is left. In a
        // file of 300 bytes, a first length of 200 covers bytes 16 to 215 and moves at to 216,
        // where a length above 84 would stop the walk.
        if (length <= 0 || static_cast<size_t>(length) > bytes.size() - at)
            break;
        fixDigest(bytes.data() + at, static_cast<size_t>(length));
        at += static_cast<size_t>(length);
    }
    // The process id keeps fuzzers running side by side off each other's file. The path is built
    // once and reused for each input of this process.
    static const std::string path = "/tmp/qdpackage-fuzz-" + std::to_string(getpid()) + ".qdbundle";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::vector<PackageInfo> list;
    if (KWBundleReader::readBundle(list, path) == 0)
    {
        InstallerModel model;
        KWBundleReader::buildCatalogue(&model, list);
    }
    // Reached whether or not the bundle was accepted, so no file stays behind between inputs.
    unlink(path.c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // There is no mode byte to read, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    // The remainder maps every byte value to a mode, so no input is wasted: 6 gives 6 % 4 = 2, a
    // bundle.
    const unsigned mode = data[0] % fuzzModeCount;
    const unsigned char* rest = data + 1;
    const size_t restSize = size - 1;
    KWLZCodec codec;
    switch (mode)
    {
    case fuzzStream:
    {
        KWData in, out;
        load(in, rest, restSize);
        const bool ok = codec.decode(&in, &out);
        // The length field takes bytes 4 to 7, hence the test for 8 bytes before it is read.
        if (ok && restSize >= 8 && out.getSize() != kw_readU32(rest + 4))
            std::abort();
        break;
    }
    case fuzzPackage: fuzzPackageRecord(std::vector<unsigned char>(rest, rest + restSize)); break;
    case fuzzBundle: fuzzBundleFile(std::vector<unsigned char>(rest, rest + restSize)); break;
    case fuzzRoundTrip:
    {
        KWData in, packed, back;
        load(in, rest, restSize);
        // Here the level comes from the first byte after the mode byte, so the fuzzer can vary it
        // apart from the mode: 6 gives 2 * 0.5 = 1.
        const double level = restSize > 0 ? (rest[0] % 4) * 0.5 : 0.0;
        if (!codec.encode(&in, &packed, nullptr, nullptr, level) || !codec.decode(&packed, &back)
            || back.getSize() != restSize || (restSize > 0 && std::memcmp(back.getPtr(), rest, restSize) != 0))
            std::abort();
        break;
    }
    }
    return 0;
}
