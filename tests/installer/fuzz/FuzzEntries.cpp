/*
 * Holds the fuzz targets for the installer's decoder, package walk, bundle reader, encoder and
 * install step, and the table that lists them by name. Each takes raw bytes and returns false when
 * a promise is broken; input that is refused in good order counts as a pass. Package digests are
 * corrected in a private copy first, so that mutated input gets beyond the digest check. The
 * install target works in a temporary folder and compares what lies beside the install root before
 * and after.
 */
#include "FuzzEntries.h"

#include "KWBundleReader.h"
#include "KWByteOrder.h"
#include "KWCrypto.h"
#include "KWData.h"
#include "KWInstallTree.h"
#include "KWLZCodec.h"
#include "KWNodeContent.h"
#include "KWNodeIterator.h"
#include "KWPackage.h"
#include "KWReplacingFile.h"
#include "KWWIDataHelper.h"
#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The corpus replay uses each name as a folder name below the corpus, so renaming an entry means
// renaming its folder.
const FuzzEntry fuzzEntries[] = {
    {"stream", fuzzStream},   {"package", fuzzPackage}, {"bundle", fuzzBundle},
    {"roundtrip", fuzzRoundTrip}, {"install", fuzzInstall},
};
const size_t fuzzEntryCount = sizeof fuzzEntries / sizeof fuzzEntries[0];

namespace
{
constexpr int besideMode = 0600;

// With size 0 data is left as it was, without an allocation or a memcpy.
void load(KWData& data, const unsigned char* bytes, size_t size)
{
    if (size > 0)
    {
        data.alloc(size, false);
        std::memcpy(data.getPtr(), bytes, size);
    }
}

// Random bytes almost never carry a matching digest; set it so the input reaches the walk.
void fixDigest(unsigned char* package, size_t size)
{
    using namespace KWLayout;
    // For a shorter input the subtraction below would wrap round to a huge length.
    if (size < packageDigestedFrom)
        return;
    md5Context md5;
    KWCrypto::md5(reinterpret_cast<const char*>(package + packageDigestedFrom), size - packageDigestedFrom, &md5);
    std::memcpy(package + packageDigestOffset, md5.digest, sizeof md5.digest);
}

// A name as the install's temporaries have.
bool isTemporary(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is taken as the name.
    return KWReplacingFile::isTemporaryName(path.substr(path.rfind('/') + 1));
}

// An exact-size heap copy with its digest fixed up, so that any read past the end is caught.
struct ExactPackage
{
    ExactPackage(const uint8_t* data, size_t length)
        : bytes(static_cast<unsigned char*>(std::malloc(length == 0 ? 1 : length))), size(length)
    {
        if (length > 0)
            std::memcpy(bytes, data, length);
        fixDigest(bytes, length);
    }
    ~ExactPackage() { std::free(bytes); }
    // A copy would free the same bytes twice.
    ExactPackage(const ExactPackage&) = delete;
    ExactPackage& operator=(const ExactPackage&) = delete;
    // Only a cast: nothing is checked here, so users pass the size along with the pointer.
    const KWPackage* package() const { return reinterpret_cast<const KWPackage*>(bytes); }

    unsigned char* bytes;
    size_t size;
};
} // namespace

bool fuzzStream(const uint8_t* data, size_t size)
{
    KWData in, out;
    load(in, data, size);
    const bool ok = KWLZCodec().decode(&in, &out);
    // A decode that succeeds must give exactly the length stored at byte 4: with 100 there, 100
    // bytes. The size test stands before that read.
    return !ok || size < KWLayout::streamHeaderSize || out.getSize() == kw_readU32(data + 4);
}

bool fuzzPackage(const uint8_t* data, size_t size)
{
    const ExactPackage exact(data, size);
    KWErrorText error;
    // The result is ignored on purpose of the walk below: it must cope with a package that
    // verification refuses, too.
    KWWIDataHelper::verifyPackage(exact.package(), size, error);
    KWWIDataHelper::getPackageInfo(exact.package(), size);
    KWNodeIterator nodes(exact.bytes, size);
    KWNodeView node;
    KWLZCodec codec;
    while (nodes.next(node))
    {
        // The one way to fail: the iterator may not hand out a name that leads out of the folder.
        if (!KWNodeIterator::isSafeRelativePath(node.name))
            return false;
        KWData packed, plain;
        // Content that does not decode is fine; the decoder only has to come back from it.
        load(packed, node.content, node.contentSize);
        codec.decode(&packed, &plain);
    }
    return true;
}

bool fuzzBundle(const uint8_t* data, size_t size)
{
    using namespace KWLayout;
    std::vector<unsigned char> bytes(data, data + size);
    // Fix the digests of the packages where their length fields put them.
    size_t at = bundleHeaderSize;
    // The loop condition keeps the length field within the data and bytes.size() - at from
    // wrapping.
    while (at + packageHeaderSize <= bytes.size())
    {
        const int32_t length = kw_readI32(bytes.data() + at + packageLengthOffset);
        // A length of 0 or less would never move on, and one beyond the rest would overrun: with
        // 100 bytes left, 100 is taken and 101 ends the loop. What follows keeps its digests as
        // they came.
        if (length <= 0 || static_cast<size_t>(length) > bytes.size() - at)
            break;
        fixDigest(bytes.data() + at, static_cast<size_t>(length));
        at += static_cast<size_t>(length);
    }
    TempFolder tmp;
    const std::string path = tmp / "QDData.qdbundle";
    writeBytes(path, bytes);
    std::vector<PackageInfo> list;
    KWErrorText error;
    if (KWBundleReader::readBundle(list, path, &error) == KWBundleReader::ok)
    {
        InstallerModel model;
        KWBundleReader::buildCatalogue(&model, list);
    }
    return true;
}

bool fuzzRoundTrip(const uint8_t* data, size_t size)
{
    KWData in, packed, back;
    load(in, data, size);
    // The first byte also picks the level, one of 0, 0.5, 1 and 1.5: a byte of 7 leaves 3 and
    // gives 1.5.
    const double level = size > 0 ? (data[0] % 4) * 0.5 : 0.0;
    KWLZCodec codec;
    if (!codec.encode(&in, &packed, nullptr, nullptr, level))
        return false;
    // A stream of N = 0 never decodes; an empty file is a node without content instead.
    if (size == 0)
    {
        KWData none;
        return !codec.decode(&packed, &back) && KWNodeContent::unpack(nullptr, 0, none) && none.getSize() == 0;
    }
    // The sizes are compared first, so memcmp stays within the decoded bytes.
    return codec.decode(&packed, &back) && back.getSize() == size && std::memcmp(back.getPtr(), data, size) == 0;
}

bool fuzzInstall(const uint8_t* data, size_t size)
{
    const ExactPackage exact(data, size);
    KWErrorText error;
    if (!KWWIDataHelper::verifyPackage(exact.package(), size, error))
        return true;

    TempFolder tmp;
    const std::string root = tmp / "root", scripts = tmp / "scripts", beside = tmp / "beside";
    mkdir(root.c_str(), 0755);
    mkdir(scripts.c_str(), 0700);
    writeBytes(beside, bytesOf("beside"));
    chmod(beside.c_str(), besideMode);
    // Taken once the set-up is complete, so that any difference later comes from the install.
    const auto around = snapshot(tmp.path());

    // Where the package's own nodes land below the root, so that a node whose name looks like a
    // temporary is not taken for one.
    std::set<std::string> nodes;
    std::string folder;
    const std::string name = KWWIDataHelper::getPackageName(exact.package(), size);
    // If the folder cannot be normalised, nodes stays empty and no name is excused.
    if (KWInstallTree::normaliseFolder(KWWIDataHelper::getRootPath(kw_packageField(exact.package(), KWLayout::packageKindOffset), 0, name), folder))
    {
        KWNodeIterator walk(exact.bytes, size);
        KWNodeView node;
        // Written as the snapshot has it without "root/": folder "/usr/x" and node "a" give
        // "usr/x/a", which matches "root/usr/x/a" from its sixth character.
        while (walk.next(node))
            nodes.insert(folder.substr(1) + "/" + std::string(node.name));
    }

    KWInstallContext context;
    context.installRoot = root;
    context.userName = "fuzz";
    // This folder is not created and lies beside the root, so anything left in it shows in the
    // comparison.
    context.homeDir = tmp / "home";
    context.shell = "/bin/true"; // scripts start, but nothing of theirs runs
    context.scriptFolder = scripts;
    // The install may fail; the checks below hold for either outcome.
    KWWIDataHelper::installPackage(exact.package(), size, {}, error, context);

    // Beside the root everything is as it was (the script folder empty again); below it no
    // temporary outlived its write.
    bool sound = readText(beside) == "beside";
    std::map<std::string, std::string> outside;
    for (const auto& [path, kind] : snapshot(tmp.path()))
    {
        // Only paths below the root are set apart; "root" itself has no slash after it and would
        // count as outside.
        if (path.compare(0, 5, "root/") != 0)
        {
            outside.emplace(path, kind);
        }
        else if (isTemporary(path) && nodes.count(path.substr(5)) == 0)
        {
            // The loop goes on after a find, so one run names every leftover.
            std::fprintf(stderr, "a temporary outlived its write: %s\n", path.c_str());
            sound = false;
        }
    }
    // The maps differ for an entry added, gone or of another kind, and both are printed whole.
    if (outside != around)
    {
        std::fprintf(stderr, "beside the root, before and after:\n");
        for (const auto& [path, kind] : around)
            std::fprintf(stderr, "  - %s %s\n", path.c_str(), kind.c_str());
        for (const auto& [path, kind] : outside)
            std::fprintf(stderr, "  + %s %s\n", path.c_str(), kind.c_str());
        sound = false;
    }
    return sound;
}
