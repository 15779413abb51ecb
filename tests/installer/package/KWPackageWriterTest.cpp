/*
 * Checks that what the package and bundle writers produce installs back to what went in. Names and
 * trees the writer must refuse come first, then the order of its nodes. The round trip packs a
 * folder, wraps it in a bundle, reads the catalogue back, cuts the package out by offset and
 * length and installs it below a temporary root to compare it with the source. A bundle built
 * beforehand gets the same treatment if there is one, and failed writes must spare the old file.
 */
#include "Fixtures.h"
#include "KWBundleReader.h"
#include "KWData.h"
#include "KWNodeIterator.h"
#include "KWWIDataHelper.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::vector<std::string> nodeNames(const Bytes& package)
{
    std::vector<std::string> names;
    KWNodeIterator nodes(package.data(), package.size());
    KWNodeView node;
    while (nodes.next(node))
        names.emplace_back(node.name);
    // A loop that ended says nothing about why, so the status tells a complete walk from one cut
    // short. This is an EXPECT because an ASSERT needs a function that returns void.
    EXPECT_EQ(nodes.status(), KWNodeIterator::Status::ok);
    return names;
}
}

TEST(KWPackageWriter, RefusesWhatCannotBeInstalled)
{
    const struct
    {
        const char* what;
        // Two-step cases join their calls with &&, so the second call runs only after the first
        // was accepted, and their order is part of the case. The name with a NUL is built with its
        // length of 3, since a plain literal would end at the NUL and arrive as "a".
        bool (*add)(KWPackageWriter&);
    } cases[] = {
        {"absolute", [](KWPackageWriter& w) { return w.addFile("/etc/x", {}); }},
        {"parent component", [](KWPackageWriter& w) { return w.addFile("a/../x", {}); }},
        {"dot component", [](KWPackageWriter& w) { return w.addDirectory("a/./b"); }},
        {"empty component", [](KWPackageWriter& w) { return w.addDirectory("a//b"); }},
        {"trailing slash", [](KWPackageWriter& w) { return w.addDirectory("a/"); }},
        {"empty", [](KWPackageWriter& w) { return w.addFile("", {}); }},
        {"NUL inside", [](KWPackageWriter& w) { return w.addFile(std::string("a\0b", 3), {}); }},
        {"twice", [](KWPackageWriter& w) { return w.addFile("a", {}) && w.addDirectory("a"); }},
        {"below a file", [](KWPackageWriter& w) { return w.addFile("a", {}) && w.addFile("a/b", {}); }},
        {"file above nodes", [](KWPackageWriter& w) { return w.addFile("a/b", {}) && w.addFile("a", {}); }},
        {"deeper below a file", [](KWPackageWriter& w) { return w.addFile("a", {}) && w.addFile("a/b/c", {}); }},
        {"file above deeper nodes", [](KWPackageWriter& w) { return w.addDirectory("a/b/c") && w.addFile("a", {}); }},
        {"below a file under a folder",
         [](KWPackageWriter& w) { return w.addDirectory("a") && w.addFile("a/b", {}) && w.addDirectory("a/b/c"); }},
        {"pre-install script in a folder", [](KWPackageWriter& w) { return w.addScript(false, "a/pre.sh", "true"); }},
    };
    for (const auto& c : cases)
    {
        KWPackageWriter w;
        EXPECT_FALSE(c.add(w)) << c.what;
        EXPECT_FALSE(w.error().empty()) << c.what;
    }

    TempFolder tmp;
    ASSERT_EQ(mkdir((tmp / "tree").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/etc/passwd", (tmp / "tree/link").c_str()), 0);
    KWPackageWriter links;
    EXPECT_FALSE(links.addTree(tmp / "tree", "Tavro.vst3"));
    // The link goes before the pipe is made, and a second writer packs the tree, so the second
    // refusal can only come from the pipe.
    ASSERT_EQ(unlink((tmp / "tree/link").c_str()), 0);
    ASSERT_EQ(mkfifo((tmp / "tree/fifo").c_str(), 0600), 0);
    KWPackageWriter special;
    EXPECT_FALSE(special.addTree(tmp / "tree", "Tavro.vst3"));
}

TEST(KWPackageWriter, FoldersComeBeforeTheirContents)
{
    KWPackageWriter w;
    // The calls run from the inside out, with the outermost folder last. A.vst3/Contents/Linux is
    // never declared, yet it is in the expected list: the writer adds the missing parents of a
    // node itself.
    w.addFile("A.vst3/Contents/Linux/a.so", bytesOf("x"));
    w.addDirectory("A.vst3/Contents", 0700);
    w.addScript(true, "A.vst3/post.sh", "true");
    w.addDirectory("A.vst3", 0750);
    const Bytes package = build(w);
    EXPECT_EQ(nodeNames(package), (std::vector<std::string>{"A.vst3", "A.vst3/Contents", "A.vst3/Contents/Linux",
                                                            "A.vst3/Contents/Linux/a.so", "A.vst3/post.sh"}));
    KWNodeIterator nodes(package.data(), package.size());
    KWNodeView node;
    ASSERT_TRUE(nodes.next(node));
    // The file added first already needed this folder, so the mode given later has to win over
    // that of a parent the writer filled in.
    EXPECT_EQ(node.mode, 0750); // the declared folder node, moved ahead
}

// A folder tree packed from disk, bundled, read, verified and installed, byte for byte.
TEST(KWPackageWriter, TreeRoundTrip)
{
    TempFolder tmp;
    const std::string tree = tmp / "Tavro.vst3";
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tree + "/Contents").c_str(), 0750), 0);
    ASSERT_EQ(mkdir((tree + "/Contents/x86_64-linux").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tree + "/Contents/Resources").c_str(), 0700), 0);
    std::mt19937 rng(5);
    Bytes binary(300000);
    // Each stretch of 5000 bytes is half random and half a pattern that repeats every 11 bytes, so
    // some parts hardly compress and others compress well. Byte 2499 is random, byte 2500 is 2500
    // % 11 = 3. The fixed seed gives the same 60 stretches on every run.
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<unsigned char>(i % 5000 < 2500 ? rng() % 256 : i % 11);
    writeBytes(tree + "/Contents/x86_64-linux/Tavro.so", binary);
    chmod((tree + "/Contents/x86_64-linux/Tavro.so").c_str(), 0755);
    writeBytes(tree + "/Contents/Resources/moduleinfo.json", bytesOf("{\"Name\": \"Tavro\"}\n"));
    writeBytes(tree + "/Contents/Resources/empty", {});
    chmod((tree + "/Contents/Resources/empty").c_str(), 0600);

    KWPackageWriter w;
    w.kind = kwKindVST3;
    // The third part of the version is not set and shows as the 0 in "1.2.0" below.
    w.version[0] = 1;
    w.version[1] = 2;
    ASSERT_TRUE(w.addTree(tree, "Tavro.vst3")) << w.error();
    const Bytes package = build(w);
    // Streamed into a file, the package is the same, byte for byte.
    ASSERT_TRUE(w.writeFile(tmp / "Tavro.qdpkg")) << w.error();
    EXPECT_EQ(readBytes(tmp / "Tavro.qdpkg"), package);
    writeBytes(tmp / "QDData.qdbundle", bundleOf({package}));

    std::vector<PackageInfo> list;
    ASSERT_EQ(KWBundleReader::readBundle(list, tmp / "QDData.qdbundle"), 0);
    InstallerModel model;
    ASSERT_EQ(KWBundleReader::buildCatalogue(&model, list), 0);
    EXPECT_EQ(model.productName, "Tavro");
    EXPECT_EQ(model.productVersion, "1.2.0");
    EXPECT_EQ(model.packages[0].displayName, "Tavro VST3 (MacOS)");

    KWData bytes;
    // Only the range the catalogue entry names is read from the bundle. installPackage gets a
    // pointer into this buffer, so bytes must stay alive until it returns.
    ASSERT_TRUE(bytes.readPartial((tmp / "QDData.qdbundle").c_str(), static_cast<size_t>(list[0].packageLength),
                                  list[0].bundleOffset));
    KWInstallContext context;
    context.installRoot = tmp / "root";
    ASSERT_EQ(mkdir(context.installRoot.c_str(), 0755), 0);
    KWErrorText error;
    ASSERT_TRUE(KWWIDataHelper::installPackage(reinterpret_cast<const KWPackage*>(bytes.getPtr()), bytes.getSize(), {},
                                               error, context))
        << error;
    EXPECT_EQ(snapshot(tmp / ("root/" + kindFolder(kwKindVST3) + "/Tavro.vst3")), snapshot(tree));
    EXPECT_EQ(readBytes(tmp / ("root/" + kindFolder(kwKindVST3) + "/Tavro.vst3/Contents/x86_64-linux/Tavro.so")), binary);
}

// The bundle the build packs from the plug-in, installed into a temporary root, byte for byte.
TEST(BuiltBundle, InstallsThePlugInByteForByte)
{
    const std::string bundle = TAVRO_BUILT_QDBUNDLE, plugin = TAVRO_BUILT_VST3;
    if (access(bundle.c_str(), R_OK) != 0 || !isDirectory(plugin))
        GTEST_SKIP() << "the plug-in and its bundle are not built";
    std::vector<PackageInfo> list;
    ASSERT_EQ(KWBundleReader::readBundle(list, bundle), 0);
    TempFolder tmp;
    KWInstallContext context;
    context.installRoot = tmp.path();
    // All packages of the bundle go into one root, here the temporary folder itself, so the
    // installed path below starts right at the folder of the kind.
    for (const PackageInfo& entry : list)
    {
        KWData bytes;
        ASSERT_TRUE(bytes.readPartial(bundle.c_str(), static_cast<size_t>(entry.packageLength), entry.bundleOffset));
        KWErrorText error;
        ASSERT_TRUE(KWWIDataHelper::installPackage(reinterpret_cast<const KWPackage*>(bytes.getPtr()), bytes.getSize(),
                                                   {}, error, context))
            << error;
    }
    const std::string installed = tmp / (kindFolder(kwKindVST3) + "/Tavro.vst3");
    const auto tree = snapshot(plugin);
    EXPECT_EQ(snapshot(installed), tree);
    for (const auto& [path, kind] : tree)
    {
        // Only entries whose kind starts with f have bytes to compare; the snapshots above already
        // cover which paths exist.
        if (kind[0] == 'f')
        {
            EXPECT_EQ(readBytes(installed + "/" + path), readBytes(plugin + "/" + path)) << path;
        }
    }
}

// A package or bundle that cannot be written whole leaves the old file as it was and no
// temporary beside it.
TEST(KWPackageWriter, FailedWritesKeepTheOldFile)
{
    TempFolder tmp;
    const std::string out = tmp / "Tavro.qdpkg";
    writeBytes(out, bytesOf("old package"));
    ASSERT_EQ(mkdir((tmp / "tree").c_str(), 0755), 0);
    writeBytes(tmp / "tree/bin", bytesOf("binary"));
    KWPackageWriter w;
    ASSERT_TRUE(w.addTree(tmp / "tree", "Tavro.vst3")) << w.error();
    // The file goes away between packing and writing.
    ASSERT_EQ(unlink((tmp / "tree/bin").c_str()), 0);
    // addTree succeeded while the file was there, so this failure shows that writeFile opens the
    // source again and does not rely on packing alone.
    EXPECT_FALSE(w.writeFile(out));
    EXPECT_EQ(w.error(), "cannot read " + (tmp / "tree/bin"));

    // A bundle without packages is refused too. It aims at the same path, so the last check covers
    // both failed writes.
    KWBundleWriter empty;
    EXPECT_FALSE(empty.writeFile(out));
    for (const auto& [path, kind] : snapshot(tmp.path()))
        EXPECT_EQ(path.find(".qdpart"), std::string::npos) << path;
    EXPECT_EQ(readText(out), "old package");
}
