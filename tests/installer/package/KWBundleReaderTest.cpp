/*
 * Checks the reading side: the result codes of readBundle, the errors of verifyPackage, the names
 * getPackageInfo derives and the catalogue built for the installer model. Packages are built in
 * memory by the writer, and bad ones come from patching bytes of a good one. A patch is followed
 * by seal when it aims at a check other than the digest, since an unsealed change is reported as
 * corruption. Bundles go through a file in a temporary folder, while single packages are checked
 * in memory.
 */
#include "Fixtures.h"
#include "InstallerModel.h"
#include "KWBundleReader.h"
#include "KWWIDataHelper.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// The package has four nodes: the named folder, Contents and x86_64-linux, which the writer adds
// for the file's sake, and the file. The verifier case with one node too many relies on this when
// it sets the count to 5.
KWPackageWriter vst3(const char* name = "Tavro.vst3", int major = 1, int minor = 0, int patch = 0)
{
    KWPackageWriter w;
    w.kind = kwKindVST3;
    w.version[0] = major;
    w.version[1] = minor;
    w.version[2] = patch;
    w.addDirectory(name);
    w.addFile(std::string(name) + "/Contents/x86_64-linux/Tavro.so", bytesOf("binary"));
    return w;
}

// A bundle header with no package behind it: 16 bytes with the magic at 0 and the count at 8. This
// is enough for the codes that are decided before a package is read.
Bytes header(uint32_t magic, uint32_t count)
{
    Bytes b(16, 0);
    putField(b, 0, magic);
    putField(b, 8, count);
    return b;
}

struct VerifyCase
{
    const char* what;
    // Damages a good package in place.
    void (*edit)(Bytes&);
    // An empty title marks the case that must pass.
    const char* title;
    const char* text;
};
} // namespace

// Code 2 means no packages, 3 a file that is missing or shorter than the header, 4 a wrong magic,
// 5 a count that is too large and 6 a package that is cut short or does not verify. With code 6,
// the packages read before the bad one stay in the list.
TEST(KWBundleReader, ResultCodes)
{
    TempFolder tmp;
    const Bytes good = build(vst3());
    Bytes badDigest = build(vst3("Other.vst3"));
    // The last byte belongs to the content. Without a new seal the stored digest no longer
    // matches.
    badDigest.back() ^= 1;
    Bytes shortFile = bundleOf({good});
    // The package's stated length now reaches one byte past the end of the file.
    shortFile.resize(shortFile.size() - 1);
    Bytes zeroLength = bundleOf({good});
    // The first package starts at 16, right behind the bundle header, so this clears its length
    // field.
    putField(zeroLength, 16 + KWLayout::packageLengthOffset, 0);
    const struct
    {
        const char* what;
        Bytes bundle;
        int code;
        size_t entries;
    } cases[] = {
        {"one good package", bundleOf({good}), 0, 1},
        {"three good packages", bundleOf({good, build(vst3("B.vst3")), build(vst3("C.vst3"))}), 0, 3},
        {"count 0", header(KWLayout::bundleMagic, 0), 2, 0},
        {"shorter than the header", Bytes(15, 0), 3, 0},
        {"wrong magic", header(kw_magic('k', 'w', 'b', 'x'), 1), 4, 0},
        {"count 2049", header(KWLayout::bundleMagic, 2049), 5, 0},
        {"count with the top bit set", header(KWLayout::bundleMagic, 0x80000001u), 5, 0},
        {"second of three has a wrong digest", bundleOf({good, badDigest, good}), 6, 1},
        {"package cut short", shortFile, 6, 0},
        {"package length 0", zeroLength, 6, 0},
        {"count larger than the packages", [&] { Bytes b = bundleOf({good}); putField(b, 8, 2); return b; }(), 6, 1},
    };
    for (const auto& c : cases)
    {
        const std::string path = tmp / "QDData.qdbundle";
        writeBytes(path, c.bundle);
        // The list starts with three entries, so the expected sizes also show that old entries are
        // dropped, even when reading fails.
        std::vector<PackageInfo> list(3);
        EXPECT_EQ(KWBundleReader::readBundle(list, path), c.code) << c.what;
        EXPECT_EQ(list.size(), c.entries) << c.what;
    }
    std::vector<PackageInfo> list;
    EXPECT_EQ(KWBundleReader::readBundle(list, tmp / "missing"), 3);
}

// Offsets count from the start of the bundle file: the first package follows the 16-byte header
// and the second starts at 16 plus the first one's length. A package that was read is valid but
// not yet selected.
TEST(KWBundleReader, EntriesCarryTheirPlaceInTheBundle)
{
    TempFolder tmp;
    const Bytes a = build(vst3("A.vst3", 1, 2, 3));
    const Bytes b = build(vst3("B.vst3"));
    writeBytes(tmp / "b", bundleOf({a, b}));
    std::vector<PackageInfo> list;
    ASSERT_EQ(KWBundleReader::readBundle(list, tmp / "b"), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].bundleOffset, 16);
    EXPECT_EQ(list[0].packageLength, static_cast<int64_t>(a.size()));
    EXPECT_EQ(list[1].bundleOffset, static_cast<int64_t>(16 + a.size()));
    EXPECT_EQ(list[0].name, "A");
    EXPECT_EQ(list[0].kind, kwKindVST3);
    EXPECT_EQ(list[0].version[1], 2);
    EXPECT_TRUE(list[0].valid);
    EXPECT_FALSE(list[0].selected);
}

TEST(KWWIDataHelper, VerifierErrors)
{
    // The edits use fixed positions: 10 lies in the digest, 20 holds the layout, 32 the length, 52
    // the archive magic and 56 the node count; in layout 2, 64 holds the archive offset. Within a
    // node, the size is at 4 and the name length at 16. Sizes with the top bit set count as
    // negative: 0xFFFFFFF0 is -16 in a signed 32-bit field.
    const VerifyCase cases[] = {
        {"good", [](Bytes&) {}, "", ""},
        {"package magic", [](Bytes& b) { b[0] = 'x'; }, "Invalid Package", "This is not a valid qdpackage file."},
        {"length field one more", [](Bytes& b) { putField(b, 32, static_cast<uint32_t>(b.size() + 1)); },
         "File corrupted.", "Filesize mismatch."},
        {"one bit of content", [](Bytes& b) { b.back() ^= 0x10; }, "File corrupted.", "Installer was corrupted."},
        {"one bit of the digest", [](Bytes& b) { b[10] ^= 0x01; }, "File corrupted.", "Installer was corrupted."},
        {"archive magic", [](Bytes& b) { b[52] = 'x'; KWPackageWriter::seal(b); }, "Unpack error (arch)",
         "This is not a valid qdpackage file."},
        {"layout 2 archive offset outside", [](Bytes& b) { putField(b, 20, 2); putField(b, 64, 0x7FFFFFF0); KWPackageWriter::seal(b); },
         "Unpack error (arch)", "This is not a valid qdpackage file."},
        {"layout 2 negative archive offset", [](Bytes& b) { putField(b, 20, 2); putField(b, 64, 0xFFFFFFFF); KWPackageWriter::seal(b); },
         "Unpack error (arch)", "This is not a valid qdpackage file."},
        {"node magic", [](Bytes& b) { b[firstNodeAt] = 'x'; KWPackageWriter::seal(b); }, "Unpack error (node)",
         "This is not a valid qdpackage file."},
        {"node size 0", [](Bytes& b) { putField(b, firstNodeAt + 4, 0); KWPackageWriter::seal(b); }, "Unpack error (node)",
         "This is not a valid qdpackage file."},
        {"negative node size", [](Bytes& b) { putField(b, firstNodeAt + 4, 0xFFFFFFF0u); KWPackageWriter::seal(b); },
         "Unpack error (node)", "This is not a valid qdpackage file."},
        {"node size beyond the package", [](Bytes& b) { putField(b, firstNodeAt + 4, static_cast<uint32_t>(b.size())); KWPackageWriter::seal(b); },
         "Unpack error (node)", "This is not a valid qdpackage file."},
        {"name longer than the node", [](Bytes& b) { putField(b, firstNodeAt + 16, 4000); KWPackageWriter::seal(b); },
         "Unpack error (node)", "This is not a valid qdpackage file."},
        {"name without its NUL", [](Bytes& b) { b[findText(b, std::string("Tavro.vst3") + '\0') + 10] = 'x'; KWPackageWriter::seal(b); },
         "Unpack error (node)", "This is not a valid qdpackage file."},
        {"empty name", [](Bytes& b) { b[findText(b, "Tavro.vst3")] = 0; KWPackageWriter::seal(b); },
         "Unpack error (node)", "This is not a valid qdpackage file."},
        {"node count beyond the bytes", [](Bytes& b) { putField(b, 56, 0x7FFFFFFF); KWPackageWriter::seal(b); },
         "Unpack error (node)", "This is not a valid qdpackage file."},
        {"one node too many", [](Bytes& b) { putField(b, 56, 5); KWPackageWriter::seal(b); }, "Unpack error (node)",
         "This is not a valid qdpackage file."},
    };
    for (const auto& c : cases)
    {
        Bytes package = build(vst3());
        c.edit(package);
        // The error starts with old text, so the good case also proves that a successful check
        // clears it.
        KWErrorText error{"stale", "stale"};
        const bool ok = KWWIDataHelper::verifyPackage(asPackage(package), package.size(), error);
        EXPECT_EQ(ok, std::string(c.title).empty()) << c.what;
        EXPECT_EQ(error.title, c.title) << c.what;
        EXPECT_EQ(error.text, c.text) << c.what;
    }
}

// A package without nodes has 97 bytes and passes. One byte less is refused with an empty error,
// so a caller has to go by the return value and not by the text.
TEST(KWWIDataHelper, ShortOrMissingPackagesFailSilently)
{
    KWPackageWriter empty;
    const Bytes bytes = build(empty);
    ASSERT_EQ(bytes.size(), 97u);
    EXPECT_TRUE(verifies(bytes));
    Bytes shorter(bytes.begin(), bytes.end() - 1);
    // Sealing the cut package again keeps a stale digest from being the reason for the refusal.
    KWPackageWriter::seal(shorter);
    KWErrorText error{"stale", "stale"};
    EXPECT_FALSE(KWWIDataHelper::verifyPackage(asPackage(shorter), shorter.size(), error));
    EXPECT_TRUE(error.empty()) << error;
    // The size given would be large enough, so it is the null pointer that is refused.
    EXPECT_FALSE(KWWIDataHelper::verifyPackage(nullptr, 200, error));
    EXPECT_FALSE(KWWIDataHelper::getPackageInfo(nullptr, 0).valid);
}

// In layout 2 the header says where the archive starts, and the reader has to follow it: here the
// archive magic is at 80 instead of 52.
TEST(KWWIDataHelper, ArchivePlacementAndEmptyArchives)
{
    KWPackageWriter layout2 = vst3();
    layout2.formatVersion = 2;
    layout2.archiveOffset = 80;
    Bytes moved = build(layout2);
    EXPECT_EQ(kw_readU32(moved.data() + 80), KWLayout::archiveMagic);
    EXPECT_TRUE(verifies(moved));
    EXPECT_EQ(KWWIDataHelper::getPackageInfo(asPackage(moved), moved.size()).name, "Tavro");

    // The last two counts are negative as signed 32-bit numbers and act like 0: the package passes
    // but yields no name. 0x7FFFFFFF is positive and fails in the verifier cases above.
    for (uint32_t count : {0u, 0x80000000u, 0xFFFFFFFFu})
    {
        Bytes none = build(vst3());
        // The node bytes stay in the package; only the count changes.
        putField(none, 56, count);
        KWPackageWriter::seal(none);
        EXPECT_TRUE(verifies(none)) << count;
        EXPECT_EQ(KWWIDataHelper::getPackageInfo(asPackage(none), none.size()).name, "") << count;
    }
}

// Scripts are passed over when the name is chosen, and the extension is cut off. A word for a
// manual, such as Handbuch or Anleitung, is cut from a file's name but stays in a folder's.
TEST(KWWIDataHelper, PackageNames)
{
    const struct
    {
        const char* what;
        void (*fill)(KWPackageWriter&);
        const char* name;
    } cases[] = {
        {"plug-in folder", [](KWPackageWriter& w) { w.addDirectory("Tavro.component"); }, "Tavro"},
        {"manual file", [](KWPackageWriter& w) { w.addFile("Tavro Manual.pdf", bytesOf("%PDF")); }, "Tavro"},
        {"scripts first, then a file in a folder",
         [](KWPackageWriter& w) {
             w.addScript(false, "a.sh", "true");
             w.addScript(true, "b.sh", "true");
             // The writer puts a node for Docs ahead of the file, so the folder supplies the name.
             w.addFile("Docs/Tavro Handbuch.pdf", bytesOf("%PDF"));
         },
         "Docs"},
        {"manual words are cut only from files", [](KWPackageWriter& w) { w.addDirectory("Tavro Manual.bundle"); },
         "Tavro Manual"},
        {"Anleitung", [](KWPackageWriter& w) { w.addFile("Tavro Anleitung.pdf", bytesOf("x")); }, "Tavro"},
        {"no extension", [](KWPackageWriter& w) { w.addFile("README", bytesOf("x")); }, "README"},
        {"scripts only", [](KWPackageWriter& w) { w.addScript(true, "post.sh", "true"); }, ""},
    };
    for (const auto& c : cases)
    {
        KWPackageWriter w;
        c.fill(w);
        const Bytes bytes = build(w);
        EXPECT_EQ(KWWIDataHelper::getPackageInfo(asPackage(bytes), bytes.size()).name, c.name) << c.what;
    }

    // A file node that comes first in the archive, ahead of its folder's node.
    KWPackageWriter w;
    w.addFile("Docs/Tavro Handbuch.pdf", bytesOf("%PDF"));
    Bytes bytes = build(w);
    putField(bytes, firstNodeAt + 8, 7); // the folder node becomes a type no pass takes
    KWPackageWriter::seal(bytes);
    // With the folder node out of the way the file's whole path is used: the extension and
    // Handbuch go, and the folder part stays.
    EXPECT_EQ(KWWIDataHelper::getPackageInfo(asPackage(bytes), bytes.size()).name, "Docs/Tavro");
}

// The product gets the shortest name, the earliest one winning a tie, and the maximum of each
// version field taken alone: 1.9.0 and 2.0.5 give 2.9.5. Kinds 6 and 7 are left out of both,
// except that the first entry's name starts the search whatever its kind.
TEST(KWBundleReader, Catalogue)
{
    // The last three arguments are the version fields.
    auto entry = [](const char* name, int kind, int platform, int a, int b, int c) {
        PackageInfo p;
        p.name = name;
        p.kind = kind;
        p.platform = platform;
        p.version[0] = a;
        p.version[1] = b;
        p.version[2] = c;
        return p;
    };
    const struct
    {
        const char* what;
        std::vector<PackageInfo> list;
        int code;
        const char* product;
        const char* version;
        const char* firstDisplayName;
    } cases[] = {
        {"custom data and documentation do not count",
         {entry("Tavro", 2, 0, 1, 1, 0), entry("X", 7, 0, 9, 9, 9), entry("Tavro", 6, 0, 2, 0, 0)}, 0, "Tavro", "1.1.0",
         "Tavro AAX (MacOS)"},
        {"a first custom data entry starts the search",
         {entry("X", 7, 1, 9, 9, 9), entry("Tavro", 4, 2, 1, 0, 0)}, 0, "X", "1.0.0", "X Custom Data (Win)"},
        {"maxima per field", {entry("Tavro", 1, 3, 1, 9, 0), entry("Tavro", 4, 4, 2, 0, 5)}, 0, "Tavro", "2.9.5",
         "Tavro AU (Win 32-bit)"},
        {"shortest name, first of equals",
         {entry("Tavro Suite", 0, 0, 1, 0, 0), entry("Abc", 5, 0, 1, 0, 0), entry("Xyz", 3, 0, 1, 0, 0)}, 0, "Abc",
         "1.0.0", "Tavro Suite KW (MacOS)"},
        {"unknown kind and platform", {entry("Tavro", 9, 7, 0, 0, 0)}, 0, "Tavro", "0.0.0", "Tavro (unknown format)"},
        {"all names empty", {entry("", 4, 0, 1, 0, 0), entry("", 1, 0, 1, 0, 0)}, 7, "", "1.0.0", " VST3 (MacOS)"},
    };
    // The case is copied, so whatever the call does to the list stays within this round.
    for (auto c : cases)
    {
        InstallerModel model;
        EXPECT_EQ(KWBundleReader::buildCatalogue(&model, c.list), c.code) << c.what;
        // The state is 2 even for code 7: the packages are listed although no product name was
        // found.
        EXPECT_EQ(model.catalogueState, 2) << c.what;
        EXPECT_EQ(model.productName, c.product) << c.what;
        EXPECT_EQ(model.productVersion, c.version) << c.what;
        // This stops the test on a wrong size, because the next line reads the first element.
        ASSERT_EQ(model.packages.size(), c.list.size()) << c.what;
        EXPECT_EQ(model.packages[0].displayName, c.firstDisplayName) << c.what;
    }
    InstallerModel model;
    std::vector<PackageInfo> none;
    // An empty list gets code 2, as a bundle with count 0 does, and leaves the state at 1.
    EXPECT_EQ(KWBundleReader::buildCatalogue(&model, none), 2);
    EXPECT_EQ(model.catalogueState, 1);
    EXPECT_EQ(model.productName, "empty");
    // The model's own list can be the input.
    model.packages = {entry("Tavro", 4, 0, 1, 0, 0)};
    // Input and output are the same vector here, so the entry must survive the rebuild of the
    // list.
    EXPECT_EQ(KWBundleReader::buildCatalogue(&model, model.packages), 0);
    EXPECT_EQ(model.packages[0].displayName, "Tavro VST3 (MacOS)");
}

TEST(KWBundleReader, BundlePathIsInTheApplicationsResources)
{
    const std::string path = KWBundleReader::getBundlePath();
    const std::string tail = "/Contents/Resources/QDData.qdbundle";
    // Without this check the unsigned subtraction below would wrap around for a path shorter than
    // the tail.
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
}
