/*
 * Builds packages in memory with KWPackageWriter, installs them below a temporary root and
 * compares the resulting tree, modes and error texts with what is expected. Packages the writer
 * would not produce are made by patching the bytes of a built one and sealing it again, so that
 * the digest matches and the install gets as far as the patched part. The tests share the
 * fixture's root, context and error: context steers an install, error holds the answer of the last
 * one, and root is where the results are looked up. Links point at the sentinel folder outside the
 * root, where a followed link would leave its mark.
 */
#include "InstallFixture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The log shows the order of the passes: the pre-install script finds the install folder but no
// Tavro.vst3 in it, and the post-install script finds the file already written. The install folder
// must therefore exist before the first script runs, or the log could not be opened.
TEST_F(Install, PassOrderAndModes)
{
    // Scripts start in a private folder of their own: they name the install folder in full.
    const std::string d = root + "/" + vst3Folder;
    KWPackageWriter w = plugin();
    w.addScript(false, "pre.sh",
                "d='" + d + "'\n"
                "if [ -d \"$d/Tavro.vst3\" ]; then echo pre:folder >> \"$d/order.log\"; else echo pre:nothing >> \"$d/order.log\"; fi\n");
    // The modes differ from the 0755 of folders made on the way, so a mode that was never applied
    // shows. The 0777 further down also shows that the process's umask does not cut the result:
    // with the usual 022 it would become 0755.
    w.addDirectory("Tavro.vst3", 0750);
    w.addDirectory("Tavro.vst3/Contents", 0700);
    w.addFile("Tavro.vst3/Contents/plain", bytesOf("plain text"), 0640);
    w.addFile("Tavro.vst3/Contents/tool", bytesOf("#!/bin/sh\n"), 0777);
    w.addFile("Tavro.vst3/Contents/empty", {}, 0600);
    // The script ends with status 3 and the install must still succeed: a failing post-install
    // script does not fail the package.
    w.addScript(true, "Tavro.vst3/post.sh",
                "d='" + d + "'\n"
                "if [ -f \"$d/Tavro.vst3/Contents/plain\" ]; then echo post:file >> \"$d/order.log\"; fi\n"
                "exit 3\n");
    ASSERT_TRUE(install(build(w))) << error;

    EXPECT_EQ(readText(inFolder("order.log")), "pre:nothing\npost:file\n");
    // Every folder made on the way gets 0755.
    for (size_t slash = vst3Folder.find('/'); slash != std::string::npos; slash = vst3Folder.find('/', slash + 1))
        EXPECT_EQ(modeOf(root + "/" + vst3Folder.substr(0, slash)), 0755) << vst3Folder.substr(0, slash);
    // The loop above stops at the last slash, so for "a/b/c" it checks a and a/b. The install
    // folder itself is checked here.
    EXPECT_EQ(modeOf(root + "/" + vst3Folder), 0755);
    const std::pair<const char*, int> modes[] = {{"Tavro.vst3", 0750},
                                                 {"Tavro.vst3/Contents", 0700},
                                                 {"Tavro.vst3/Contents/plain", 0640},
                                                 {"Tavro.vst3/Contents/tool", 0777},
                                                 {"Tavro.vst3/Contents/empty", 0600}};
    for (const auto& [path, mode] : modes)
        EXPECT_EQ(modeOf(inFolder(path)), mode) << path;
    EXPECT_EQ(readText(inFolder("Tavro.vst3/Contents/plain")), "plain text");
    EXPECT_EQ(readBytes(inFolder("Tavro.vst3/Contents/empty")).size(), 0u);
    // Scripts are removed after they ran; no temporary file is left.
    EXPECT_EQ(modeOf(inFolder("pre.sh")), -1);
    EXPECT_EQ(modeOf(inFolder("Tavro.vst3/post.sh")), -1);
    for (const auto& [path, kind] : snapshot(root))
        EXPECT_EQ(path.find(".qdpart"), std::string::npos) << path;
}

TEST_F(Install, ScriptArgumentsArriveUnchanged)
{
    // Quotes, a semicolon, both forms of command substitution and a star: were the name pasted
    // into a shell command line, it would be split, expanded or run, and "touch pwned" would leave
    // a file.
    const std::string product = "Ta \"v' ro; $(touch pwned) `touch pwned` *";
    // The number of arguments comes first, then one argument per line. The script's own name is
    // part of the output file's name, which keeps the two scripts' reports apart, and printf with
    // %s writes backslashes and leading dashes as they are.
    const std::string report =
        "d='" + root + "/" + vst3Folder + "'\n"
        "echo \"$#\" > \"$d/args-$(basename \"$0\")\"\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/args-$(basename \"$0\")\"; done\n";
    KWPackageWriter w = plugin();
    w.addScript(false, "pre.sh", report);
    // The second script argument is this folder's name without its extension.
    w.addDirectory(product + ".vst3");
    w.addScript(true, "post.sh", report);
    context.userName = "user name";
    context.homeDir = "/home/some one";
    ASSERT_TRUE(install(build(w))) << error;
    const std::string expected = "3\nuser name\n" + product + "\n/home/some one\n";
    EXPECT_EQ(readText(inFolder("args-pre.sh")), expected);
    EXPECT_EQ(readText(inFolder("args-post.sh")), expected);
    // A relative path, so this looks in the test's own working directory; the next line looks in
    // the install folder.
    EXPECT_EQ(modeOf("pwned"), -1);
    EXPECT_EQ(modeOf(inFolder("pwned")), -1);
}

// With neither the context nor the environment naming a user or a home folder, the user falls back
// to "root" and the home folder to an empty string. The empty one is still passed, which is why
// the script counts two arguments.
TEST_F(Install, ScriptArgumentsFromTheEnvironment)
{
    KWPackageWriter w;
    w.kind = kwKindDocumentation;
    const std::string args = root + "/" + kindFolder(kwKindDocumentation) + "/args";
    w.addScript(true, "post.sh", "echo \"$#|$1|$2\" > '" + args + "'\n");
    const Bytes package = build(w);

    const char* oldUser = std::getenv("USER");
    const char* oldHome = std::getenv("HOME");
    // Copies are taken because the pointers from getenv need not stay valid once the variables are
    // changed.
    const std::string savedUser = oldUser ? oldUser : "", savedHome = oldHome ? oldHome : "";
    unsetenv("USER");
    unsetenv("HOME");
    context.userName.reset();
    context.homeDir.reset();
    // The result is kept and asserted further down: a failing ASSERT returns from the test at once
    // and would leave USER and HOME unset for the tests after it.
    const bool ok = install(package);
    if (oldUser)
        setenv("USER", savedUser.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    ASSERT_TRUE(ok) << error;
    // No product name: the home folder is the second argument.
    EXPECT_EQ(readText(args), "2|root|\n");
}

TEST_F(Install, FoldersByKind)
{
    // The folders are spelled out instead of being asked from kindFolder, which calls the code
    // under test and would agree with a wrong path. Kinds 0, 4 and 6 differ between macOS and
    // other systems. Kind 6 also gets a folder named after the product: "Tavro Manual.pdf" goes
    // into "Tavro".
    const struct
    {
        int kind;
        const char* file;
        const char* folder;
    } cases[] = {
#if defined(__APPLE__)
        {0, "Tavro.dat", "Library/Application Support/Ostrevan/Plugins"},
#else
        {0, "Tavro.dat", "usr/local/share/Ostrevan/Plugins"},
#endif
        {1, "Tavro.component", "Library/Audio/Plug-Ins/Components"},
        {2, "Tavro.aaxplugin", "Library/Application Support/Avid/Audio/Plug-Ins"},
        {3, "Tavro.vst", "Library/Audio/Plug-Ins/VST/Ostrevan"},
#if defined(__APPLE__)
        {4, "Tavro.vst3", "Library/Audio/Plug-Ins/VST3"},
#else
        {4, "Tavro.vst3", "usr/local/lib/vst3"},
#endif
        {5, "Tavro.wpapi", "Library/Audio/Plug-Ins/WPAPI"},
#if defined(__APPLE__)
        {6, "Tavro Manual.pdf", "Applications/Ostrevan/Tavro"},
#else
        {6, "Tavro Manual.pdf", "usr/local/share/doc/Ostrevan/Tavro"},
#endif
        {7, "Tavro.data", "tmp"},
    };
    for (const auto& c : cases)
    {
        KWPackageWriter w;
        w.kind = c.kind;
        w.platform = 3; // the platform does not change the folder
        w.addFile(c.file, bytesOf("x"));
        EXPECT_TRUE(install(build(w))) << c.kind;
        EXPECT_EQ(readText(root + "/" + c.folder + "/" + c.file), "x") << c.kind;
    }
    KWPackageWriter unknown;
    // One past the last kind in the table. It has no folder, so the error has a title but no path
    // or reason in its text.
    unknown.kind = 8;
    unknown.addFile("x", bytesOf("x"));
    EXPECT_FALSE(install(build(unknown)));
    EXPECT_EQ(error.title, "Couldn't create directory.");
    EXPECT_EQ(error.text, "");

    // A folder given by the caller takes the place of the kind's own, but still lies below the
    // install root. The folders missing on the way to it are made with 0755.
    KWPackageWriter chosen;
    chosen.kind = kwKindVST2;
    chosen.addFile("Tavro.so", bytesOf("vst2"));
    EXPECT_TRUE(install(build(chosen), "/Users/me/My VST/Plugins"));
    EXPECT_EQ(readText(root + "/Users/me/My VST/Plugins/Tavro.so"), "vst2");
    for (const char* folder : {"/Users", "/Users/me", "/Users/me/My VST", "/Users/me/My VST/Plugins"})
        EXPECT_EQ(modeOf(root + folder), 0755) << folder;
}

// Names that would leave the install folder never reach the disk. The writer refuses them, so
// each is put into a package by editing its bytes.
TEST_F(Install, NamesThatEscapeAreRefused)
{
    // Some of these, such as "a//b" or "a/./b", would stay inside the folder. They are refused as
    // well: an empty, "." or ".." part is not accepted at the start, in the middle or at the end
    // of a name.
    const char* names[] = {"../x", "../../sentinel/x", "a/../../x", "./x", "a//b", "/tmp/x", "a/", ".", "..",
                           "a/./b"};
    for (const std::string name : names)
    {
        for (int type : {kwNodeDirectory, kwNodeFile, kwNodePostInstallScript})
        {
            const std::string placeholder(name.size(), 'Z');
            KWPackageWriter w = plugin();
            if (type == kwNodeDirectory)
                w.addDirectory(placeholder);
            else if (type == kwNodeFile)
                w.addFile(placeholder, bytesOf("bad"));
            else
                w.addScript(true, placeholder, "touch \"$0.ran\"");
            Bytes package = build(w);
            renameNode(package, placeholder, name);
            EXPECT_FALSE(KWWIDataHelper::verifyPackage(asPackage(package), package.size(), error)) << name;
            EXPECT_EQ(error.title, "Unpack error (node)") << name;
            // The install has to refuse the package by itself, without relying on a caller that
            // verified it first.
            EXPECT_FALSE(KWWIDataHelper::installPackage(asPackage(package), package.size(), {}, error, context)) << name;
        }
    }
    for (const auto& [path, kind] : snapshot(root))
        EXPECT_TRUE(kind[0] == 'd') << "written: " << path;
}

TEST_F(Install, DocumentationFolderFromAnEscapingNameIsRefused)
{
    KWPackageWriter w;
    w.kind = kwKindDocumentation;
    w.addFile("...pdf", bytesOf("x")); // its name would be ".."
    EXPECT_FALSE(install(build(w)));
    EXPECT_EQ(error.title, "Couldn't create directory.");
    const std::string documentation = root + "/" + kindFolder(kwKindDocumentation);
    // Taken as a folder name, ".." would lead to the parent of the documentation folder, so the
    // file is looked for there as well as in the folder itself.
    EXPECT_EQ(modeOf(documentation.substr(0, documentation.rfind('/')) + "/...pdf"), -1);
    EXPECT_EQ(modeOf(documentation + "/...pdf"), -1);
}

TEST_F(Install, LinksInTheTreeAreNotFollowed)
{
    const std::string folder = root + "/" + vst3Folder;
    ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(folder, 0755));

    // A link where a folder belongs.
    ASSERT_EQ(symlink(sentinel.c_str(), (folder + "/Tavro.vst3").c_str()), 0);
    // Following the link would give the sentinel folder mode 0777 and overwrite its keep.txt, so
    // both the folder node and the file node would leave a visible change.
    KWPackageWriter w = plugin();
    w.addDirectory("Tavro.vst3", 0777);
    w.addFile("Tavro.vst3/keep.txt", bytesOf("overwritten"), 0666);
    EXPECT_FALSE(install(build(w)));
    EXPECT_EQ(error.title, "Couldn't set file attributes");
    unlink((folder + "/Tavro.vst3").c_str());

    // A link deeper in, where a folder on the way belongs.
    ASSERT_EQ(mkdir((folder + "/Deep.vst3").c_str(), 0755), 0);
    ASSERT_EQ(symlink(sentinel.c_str(), (folder + "/Deep.vst3/Contents").c_str()), 0);
    KWPackageWriter deep = plugin();
    deep.addDirectory("Deep.vst3");
    // The writer adds nodes for the parent folders too, so the package also holds one for
    // "Deep.vst3/Contents", where the link sits.
    deep.addDirectory("Deep.vst3/Contents/Sub");
    deep.addFile("Deep.vst3/Contents/keep.txt", bytesOf("overwritten"));
    const Bytes deepBytes = build(deep);
    EXPECT_FALSE(install(deepBytes));
    EXPECT_EQ(error.title, "Couldn't set file attributes");
    // Without the node of the linked folder, the walk to its children meets the link.
    Bytes walk = deepBytes;
    // The node type lies 12 bytes before the name, and a node given type 7 is passed over. The
    // closing zero byte in the search text makes it match "Deep.vst3/Contents" itself and not the
    // start of "Deep.vst3/Contents/Sub". The different title below shows that the refusal now
    // comes from the walk to Sub.
    putField(walk, findText(walk, std::string("Deep.vst3/Contents") + '\0') - 12, 7);
    KWPackageWriter::seal(walk);
    EXPECT_FALSE(install(walk));
    EXPECT_EQ(error.title, "Couldn't create directory.");

    // A link where a file belongs is replaced, its target left alone.
    ASSERT_EQ(mkdir((folder + "/File.vst3").c_str(), 0755), 0);
    ASSERT_EQ(symlink((sentinel + "/keep.txt").c_str(), (folder + "/File.vst3/bin").c_str()), 0);
    KWPackageWriter file = plugin();
    file.addDirectory("File.vst3");
    file.addFile("File.vst3/bin", bytesOf("new"), 0644);
    EXPECT_TRUE(install(build(file))) << error;
    // The file's name must now be an ordinary entry: reading "new" through it would also succeed
    // if the link had been followed and its target overwritten.
    EXPECT_FALSE(isLink(folder + "/File.vst3/bin"));
    EXPECT_EQ(readText(folder + "/File.vst3/bin"), "new");
}

TEST_F(Install, FileAndFolderConflicts)
{
    const std::string folder = root + "/" + vst3Folder;
    ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(folder + "/Tavro.vst3/bin", 0755));
    KWPackageWriter w = plugin();
    w.addDirectory("Tavro.vst3");
    w.addFile("Tavro.vst3/bin", bytesOf("x"));
    EXPECT_FALSE(install(build(w)));
    EXPECT_EQ(error.title, "Couldn't write file.");
    // The failed install neither removes nor replaces the folder in its way, and the loop below
    // checks that the attempt left no temporary beside it.
    EXPECT_TRUE(isDirectory(folder + "/Tavro.vst3/bin"));
    for (const auto& [path, kind] : snapshot(folder))
        EXPECT_EQ(path.find(".qdpart"), std::string::npos) << path;

    // The install folder itself is a file.
    TempFolder other;
    KWInstallContext elsewhere = context;
    elsewhere.installRoot = other.path();
    // Makes the parent of the install folder and stops there, so that a plain file can take the
    // install folder's name.
    ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(other / vst3Folder.substr(0, vst3Folder.rfind('/')), 0755));
    writeBytes(other / vst3Folder, bytesOf("not a folder"));
    KWPackageWriter p = plugin();
    p.addFile("a", bytesOf("x"));
    const Bytes bytes = build(p);
    EXPECT_FALSE(KWWIDataHelper::installPackage(asPackage(bytes), bytes.size(), {}, error, elsewhere));
    EXPECT_EQ(error.title, "Couldn't create directory.");
}

TEST_F(Install, NodeFailures)
{
    // A file whose folder has no node and does not exist.
    KWPackageWriter w = plugin();
    w.addFile("Missing/bin", bytesOf("x"));
    Bytes noFolder = build(w);
    // The writer puts the node of the folder "Missing" ahead of its file, so it is the first one,
    // and its type field is 8 bytes in. Type 7 takes it out of play, and the file's folder is
    // never made.
    putField(noFolder, firstNodeAt + 8, 7);
    KWPackageWriter::seal(noFolder);
    EXPECT_FALSE(install(noFolder));
    EXPECT_EQ(error, (KWErrorText{"Couldn't set file attributes", inFolder("Missing/bin") + ": No such file or directory"}));

    // Content that does not decode.
    KWPackageWriter c = plugin();
    c.addFile("bin", bytesOf("content"));
    Bytes corrupt = build(c);
    // Turns the start of the stream from "kw77" into "kw78". As the package is sealed again, it
    // passes the digest and fails when the content is decoded.
    corrupt[findText(corrupt, "kw77") + 3] = '8';
    KWPackageWriter::seal(corrupt);
    EXPECT_FALSE(install(corrupt));
    EXPECT_EQ(error.title, "Error");
    EXPECT_EQ(error.text, "Unpack failed.");
    EXPECT_EQ(modeOf(inFolder("bin")), -1);

    // A tolerated name goes on without its content.
    KWPackageWriter t = plugin();
    // "Icon\r" is the name macOS gives a folder's custom icon file. It is added first, so the
    // first "kw77" found below belongs to it and the content of "after" stays intact.
    t.addFile("Tavro.vst3/Icon\r", bytesOf("icon"));
    t.addFile("Tavro.vst3/after", bytesOf("after"));
    Bytes tolerated = build(t);
    tolerated[findText(tolerated, "kw77") + 3] = '8';
    KWPackageWriter::seal(tolerated);
    EXPECT_TRUE(install(tolerated)) << error;
    EXPECT_EQ(modeOf(inFolder("Tavro.vst3/Icon\r")), -1);
    EXPECT_EQ(readText(inFolder("Tavro.vst3/after")), "after");

    // A pre-install script in a folder that does not exist yet.
    KWPackageWriter s = plugin();
    s.addDirectory("Sub");
    s.addScript(true, "Sub/pre.sh", "true");
    Bytes early = build(s);
    // The script is built as a post-install one and then changed to pre-install. That pass runs
    // before the folder nodes are handled, so "Sub" does not exist yet, although the package has a
    // node for it.
    putField(early, findText(early, "Sub/pre.sh") - 12, kwNodePreInstallScript);
    KWPackageWriter::seal(early);
    EXPECT_FALSE(install(early));
    EXPECT_EQ(error.title, "Couldn't set file attributes");
}

TEST_F(Install, AaxSignatureLink)
{
    const std::string signature = "Tavro.aaxplugin/Contents/__Pace_Eden.bundle/Contents/Resources/Signatures/codesign.dsig";
    KWPackageWriter w;
    w.kind = kwKindAAX;
    // The package brings this folder but no file in it, so a codesign.dsig found here afterwards
    // was put there by the install, as a link to the signature in the other bundle.
    w.addDirectory("Tavro.aaxplugin/Contents/Resources/__Pace_Eden/Signatures");
    w.addFile(signature, bytesOf("signature"));
    ASSERT_TRUE(install(build(w))) << error;
    const std::string folder = root + "/Library/Application Support/Avid/Audio/Plug-Ins/";
    const std::string older = folder + "Tavro.aaxplugin/Contents/Resources/__Pace_Eden/Signatures/codesign.dsig";
    ASSERT_TRUE(isLink(older));
    EXPECT_EQ(readText(older), "signature");
}

TEST_F(Install, StopsBetweenNodesWhenAsked)
{
    // The flag is set before the install starts, so it ends ahead of the first node and answers
    // false. The context holds a pointer to the flag, which must outlive the install.
    std::atomic<bool> stop{true};
    context.stopRequested = &stop;
    KWPackageWriter w = plugin();
    w.addFile("bin", bytesOf("x"));
    EXPECT_FALSE(install(build(w)));
    EXPECT_EQ(modeOf(inFolder("bin")), -1);
}

namespace
{
// A small file system of its own at a folder, when the system lets the test mount one.
class SmallFileSystem
{
public:
    SmallFileSystem(const std::string& folder, unsigned long flags, const char* options) : at(folder)
    {
        mkdir(at.c_str(), 0755);
        // Mounting normally needs privileges. A refusal is recorded in mounted and not reported as
        // a failure, so the caller can leave the case out.
        mounted = mount("tmpfs", at.c_str(), "tmpfs", flags, options) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted)
            umount2(at.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted = false;

private:
    std::string at;
};

// Sets the process's locale for one scope.
class ProcessLocale
{
public:
    // The current name is copied before the locale changes, because a later setlocale call may
    // overwrite the text the first one returned.
    explicit ProcessLocale(const char* name) : old(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, name); }
    ~ProcessLocale() { std::setlocale(LC_ALL, old.c_str()); }

private:
    std::string old;
};
} // namespace

// Each failure of the engine names its path and the system's reason, in the same words
// whatever the process's locale.
TEST_F(Install, ErrorTextsSayWhy)
{
    const std::string folder = vst3Folder; // below the root
    // The first part of the install folder's path: "usr" for a folder such as
    // "usr/local/lib/vst3".
    const std::string onTheWay = folder.substr(0, folder.find('/'));
    const struct
    {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get their paths as
        // arguments. An ASSERT that fails in one leaves that lambda alone; the loop goes on.
        void (*setUp)(const std::string& root, const std::string& folder, const std::string& onTheWay);
        const char* title;
        std::string text; // after the root
        const char* mountOptions = nullptr; // the root is a small file system of its own
        unsigned long mountFlags = 0;
    } cases[] = {
        {"a read-only root", [](const std::string&, const std::string&, const std::string&) {},
         "Couldn't create directory.", "/" + folder + ": Read-only file system", "size=64k", MS_RDONLY},
        {"a file on the way",
         [](const std::string& top, const std::string&, const std::string& way) { writeBytes(top + "/" + way, bytesOf("file")); },
         "Couldn't create directory.", "/" + folder + ": Not a directory"},
        {"a folder everybody may write on the way",
         [](const std::string& top, const std::string&, const std::string& way) {
             ASSERT_EQ(mkdir((top + "/" + way).c_str(), 0755), 0);
             // The mode is set separately because mkdir cuts the mode it is given by the umask.
             ASSERT_EQ(chmod((top + "/" + way).c_str(), 0777), 0);
         },
         "Couldn't create directory.", "/" + folder + ": Writable by other users"},
        {"a link of another user on the way",
         [](const std::string& top, const std::string&, const std::string& way) {
             ASSERT_EQ(mkdir((top + "/elsewhere").c_str(), 0755), 0);
             ASSERT_EQ(symlink("elsewhere", (top + "/" + way).c_str()), 0);
             // lchown changes the owner of the link itself, where chown would change the folder it
             // leads to. The folder lies inside the root and stays the test's own, so the link's
             // owner is the reason for the refusal.
             ASSERT_EQ(lchown((top + "/" + way).c_str(), otherUser, otherUser), 0);
         },
         "Couldn't create directory.", "/" + folder + ": A link of another user"},
        {"a file where the package's folder belongs",
         [](const std::string& top, const std::string& f, const std::string&) {
             ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(top + "/" + f, 0755));
             writeBytes(top + "/" + f + "/Tavro.vst3", bytesOf("file"));
         },
         "Couldn't set file attributes", "/" + folder + "/Tavro.vst3: Not a directory"},
        {"a link where the package's folder belongs",
         [](const std::string& top, const std::string& f, const std::string&) {
             ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(top + "/" + f + "/elsewhere", 0755));
             ASSERT_EQ(symlink("elsewhere", (top + "/" + f + "/Tavro.vst3").c_str()), 0);
         },
         "Couldn't set file attributes", "/" + folder + "/Tavro.vst3: Is a symbolic link"},
        {"the package's folder of another user",
         [](const std::string& top, const std::string& f, const std::string&) {
             ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(top + "/" + f + "/Tavro.vst3", 0755));
             ASSERT_EQ(chown((top + "/" + f + "/Tavro.vst3").c_str(), otherUser, otherUser), 0);
         },
         "Couldn't create directory.", "/" + folder + "/Tavro.vst3: Belongs to another user"},
        {"a folder where a file belongs",
         [](const std::string& top, const std::string& f, const std::string&) {
             ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(top + "/" + f + "/Tavro.vst3/bin", 0755));
         },
         "Couldn't write file.", "/" + folder + "/Tavro.vst3/bin: Is a directory"},
        {"a full disk", [](const std::string&, const std::string&, const std::string&) {},
         "Couldn't write file.", "/" + folder + "/Tavro.vst3/bin: No space left on device", "size=64k", 0},
    };
    KWPackageWriter w = plugin();
    w.addDirectory("Tavro.vst3");
    // Four times the 64 KB of the small file system, so writing stops part way with a full disk.
    // The package itself is held in memory and takes none of that space.
    w.addFile("Tavro.vst3/bin", noiseBytes(256 * 1024));
    const Bytes package = build(w);

    const ProcessLocale german("de_DE.UTF-8");
    for (const auto& c : cases)
    {
        TempFolder fresh;
        root = fresh / "root";
        context.installRoot = root;
        // Declared after the temporary folder and so destroyed before it: the file system is
        // unmounted before the folder that holds it is cleaned up, also when the case is skipped.
        std::unique_ptr<SmallFileSystem> small;
        if (c.mountOptions != nullptr)
        {
            small = std::make_unique<SmallFileSystem>(root, c.mountFlags, c.mountOptions);
            if (!small->mounted)
            {
                std::printf("skipped \"%s\": no file system of its own can be mounted here\n", c.what);
                continue;
            }
        }
        else
        {
            ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        }
        c.setUp(root, folder, onTheWay);
        EXPECT_FALSE(install(package)) << c.what;
        EXPECT_EQ(error, (KWErrorText{c.title, root + c.text})) << c.what;
    }
    // The last case's folder is gone by now, so root goes back to the fixture's own.
    root = tmp / "root";
}
