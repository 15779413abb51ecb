#include "InstallFixture.h"
#include "KWInstallTree.h"
#include "KWReplacingFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
enum class Planted
{
    rootLink,      // a link of root's, to a folder inside the root
    userLink,      // a link of another user's, to the sentinel folder
    hardLink,      // a second name of the sentinel's file
    file,
    fifo,
    folder,
    userFolder,    // a folder another user owns
    openFolder,    // a folder of root's that everybody may write
    stickyFolder,  // a sticky folder of root's that everybody may write, as /tmp
};

enum class Place
{
    installFolder,
    onTheWay,      // the folder that holds the install folder
    directoryNode, // where the package's folder Tavro.vst3 goes
    fileNode,      // where its file Tavro.vst3/bin goes
};

enum class Answer
{
    installs,
    folderRefused,     // "Couldn't create directory." for the install folder
    folderNodeRefused, // "Couldn't create directory." for the folder node
    nodeModeRefused,   // "Couldn't set file attributes" for the folder node
    fileRefused,       // "Couldn't write file." for the file node
};

const char* nameOf(Planted p)
{
    static const char* const names[] = {"root link", "user link",   "hard link",   "file",         "FIFO",
                                        "folder",    "user folder", "open folder", "sticky folder"};
    return names[static_cast<int>(p)];
}

const char* nameOf(Place p)
{
    static const char* const names[] = {"install folder", "folder on the way", "folder node", "file node"};
    return names[static_cast<int>(p)];
}

class PlantedEntries : public Install
{
protected:
    // Puts the entry at the path (whose parent exists); answers the path's bits afterwards.
    void plant(Planted what, const std::string& at)
    {
        const std::string elsewhere = at + "-elsewhere";
        switch (what)
        {
        case Planted::rootLink:
            ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
            ASSERT_EQ(symlink(elsewhere.substr(elsewhere.rfind('/') + 1).c_str(), at.c_str()), 0);
            break;
        case Planted::userLink:
            ASSERT_EQ(symlink(sentinel.c_str(), at.c_str()), 0);
            ASSERT_EQ(lchown(at.c_str(), otherUser, otherUser), 0);
            break;
        case Planted::hardLink: ASSERT_EQ(link((sentinel + "/keep.txt").c_str(), at.c_str()), 0); break;
        case Planted::file:
            writeBytes(at, bytesOf("planted"));
            ASSERT_EQ(chmod(at.c_str(), 0600), 0);
            break;
        case Planted::fifo: ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); break;
        case Planted::folder: ASSERT_EQ(mkdir(at.c_str(), 0755), 0); break;
        case Planted::userFolder:
            ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
            ASSERT_EQ(chown(at.c_str(), otherUser, otherUser), 0);
            break;
        case Planted::openFolder:
            ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
            ASSERT_EQ(chmod(at.c_str(), 0777), 0);
            break;
        case Planted::stickyFolder:
            ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
            ASSERT_EQ(chmod(at.c_str(), 01777), 0);
            break;
        }
    }
};
} // namespace

// An entry planted at the install folder, at a folder on its way or at a node: the answer, its
// text with the reason, and that nothing outside the root changed (the fixture checks the
// sentinel's modes and contents), nor the planted entry when the install refused it.
TEST_F(PlantedEntries, AnswerAndNothingOutsideChanges)
{
    const char* const notAFolder = "Not a directory";
    const char* const aLink = "Is a symbolic link";
    const char* const another = "Belongs to another user";
    const struct
    {
        Place place;
        Planted what;
        Answer answer;
        const char* reason; // after the path in the error text
    } cases[] = {
        {Place::installFolder, Planted::rootLink, Answer::installs, nullptr},
        {Place::installFolder, Planted::userLink, Answer::folderRefused, "A link of another user"},
        {Place::installFolder, Planted::hardLink, Answer::folderRefused, notAFolder},
        {Place::installFolder, Planted::file, Answer::folderRefused, notAFolder},
        {Place::installFolder, Planted::fifo, Answer::folderRefused, notAFolder},
        {Place::installFolder, Planted::folder, Answer::installs, nullptr},
        {Place::installFolder, Planted::userFolder, Answer::folderRefused, another},
        {Place::installFolder, Planted::openFolder, Answer::folderRefused, "Writable by other users"},
        {Place::installFolder, Planted::stickyFolder, Answer::installs, nullptr},
        {Place::onTheWay, Planted::rootLink, Answer::installs, nullptr},
        {Place::onTheWay, Planted::userLink, Answer::folderRefused, "A link of another user"},
        {Place::onTheWay, Planted::hardLink, Answer::folderRefused, notAFolder},
        {Place::onTheWay, Planted::file, Answer::folderRefused, notAFolder},
        {Place::onTheWay, Planted::fifo, Answer::folderRefused, notAFolder},
        {Place::onTheWay, Planted::folder, Answer::installs, nullptr},
        {Place::onTheWay, Planted::userFolder, Answer::folderRefused, another},
        {Place::onTheWay, Planted::openFolder, Answer::folderRefused, "Writable by other users"},
        {Place::onTheWay, Planted::stickyFolder, Answer::installs, nullptr},
        {Place::directoryNode, Planted::rootLink, Answer::nodeModeRefused, aLink},
        {Place::directoryNode, Planted::userLink, Answer::nodeModeRefused, aLink},
        {Place::directoryNode, Planted::hardLink, Answer::nodeModeRefused, notAFolder},
        {Place::directoryNode, Planted::file, Answer::nodeModeRefused, notAFolder},
        {Place::directoryNode, Planted::fifo, Answer::nodeModeRefused, notAFolder},
        {Place::directoryNode, Planted::folder, Answer::installs, nullptr},
        // Whoever owns the package's folder can put links into it that a script would follow.
        {Place::directoryNode, Planted::userFolder, Answer::folderNodeRefused, another},
        {Place::directoryNode, Planted::openFolder, Answer::installs, nullptr},
        {Place::fileNode, Planted::rootLink, Answer::installs, nullptr}, // the link is replaced, not followed
        {Place::fileNode, Planted::userLink, Answer::installs, nullptr},
        {Place::fileNode, Planted::hardLink, Answer::installs, nullptr}, // the name is replaced
        {Place::fileNode, Planted::file, Answer::installs, nullptr},
        {Place::fileNode, Planted::fifo, Answer::installs, nullptr},
        {Place::fileNode, Planted::folder, Answer::fileRefused, "Is a directory"},
    };
    KWPackageWriter w = plugin();
    w.addDirectory("Tavro.vst3", 0750);
    w.addFile("Tavro.vst3/bin", bytesOf("new"), 0644);
    const Bytes package = build(w);

    for (const auto& c : cases)
    {
        const std::string what = std::string(nameOf(c.what)) + " at the " + nameOf(c.place);
        TempFolder fresh;
        root = fresh / "root";
        context.installRoot = root;
        const std::string installFolder = root + "/" + vst3Folder;
        const std::string at = c.place == Place::installFolder ? installFolder
                               : c.place == Place::onTheWay    ? installFolder.substr(0, installFolder.rfind('/'))
                               : c.place == Place::directoryNode ? installFolder + "/Tavro.vst3"
                                                                 : installFolder + "/Tavro.vst3/bin";
        ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(at.substr(0, at.rfind('/')), 0755)) << what;
        plant(c.what, at);
        const int modeBefore = modeOf(at);
        const bool installed = install(package);

        switch (c.answer)
        {
        case Answer::installs:
            EXPECT_TRUE(installed) << what << ": " << error;
            EXPECT_EQ(readText(installFolder + "/Tavro.vst3/bin"), "new") << what;
            if (c.place == Place::directoryNode)
            {
                EXPECT_EQ(modeOf(at), 0750) << what;
            }
            break;
        case Answer::folderRefused:
            EXPECT_FALSE(installed) << what;
            EXPECT_EQ(error, (KWErrorText{"Couldn't create directory.", installFolder + ": " + c.reason})) << what;
            break;
        case Answer::folderNodeRefused:
            EXPECT_FALSE(installed) << what;
            EXPECT_EQ(error, (KWErrorText{"Couldn't create directory.", at + ": " + c.reason})) << what;
            break;
        case Answer::nodeModeRefused:
            EXPECT_FALSE(installed) << what;
            EXPECT_EQ(error, (KWErrorText{"Couldn't set file attributes", at + ": " + c.reason})) << what;
            break;
        case Answer::fileRefused:
            EXPECT_FALSE(installed) << what;
            EXPECT_EQ(error, (KWErrorText{"Couldn't write file.", at + ": " + c.reason})) << what;
            break;
        }
        if (c.answer != Answer::installs)
        {
            EXPECT_EQ(modeOf(at), modeBefore) << what << ": the planted entry changed";
        }
        EXPECT_EQ(snapshot(sentinel), before) << what << ": the sentinel folder changed";
    }
    root = tmp / "root";
}

// A folder the user typed or a package implies is normalised; one that is relative or climbs
// with ".." is refused before anything is made.
TEST_F(Install, TargetFoldersAreNormalisedOrRefused)
{
    const struct
    {
        const char* target;
        const char* installsInto; // below the root; null: refused
    } cases[] = {
        {"/Users/me/../../sentinel", nullptr},
        {"/../sentinel", nullptr},
        {"/a/..", nullptr},
        {"relative/VST", nullptr},
        {"./VST", nullptr},
        {"/My VST/./Plugins//", "My VST/Plugins"},
        {"//Deep///Folder/.", "Deep/Folder"},
    };
    KWPackageWriter w;
    w.kind = kwKindVST2;
    w.addFile("Tavro.so", bytesOf("vst2"));
    const Bytes package = build(w);
    for (const auto& c : cases)
    {
        const bool installed = install(package, c.target);
        if (c.installsInto == nullptr)
        {
            EXPECT_FALSE(installed) << c.target;
            EXPECT_EQ(error.title, "Couldn't create directory.") << c.target;
            EXPECT_EQ(snapshot(root), (std::map<std::string, std::string>{})) << c.target;
        }
        else
        {
            EXPECT_TRUE(installed) << c.target << ": " << error;
            EXPECT_EQ(readText(root + "/" + c.installsInto + "/Tavro.so"), "vst2") << c.target;
        }
    }
}

namespace
{
// The temporaries in a folder, by the form of their names.
std::vector<std::string> temporariesIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& [path, kind] : snapshot(folder))
        if (KWReplacingFile::isTemporaryName(path.substr(path.rfind('/') + 1)))
            found.push_back(path);
    return found;
}
} // namespace

// An install killed while it wrote a file leaves that file's temporary behind; the next install
// into the folder removes it.
TEST_F(Install, StaleTemporaryOfAnInterruptedInstallIsRemoved)
{
    const Bytes big = noiseBytes(1 << 20);
    KWPackageWriter w = plugin();
    w.addDirectory("Tavro.vst3");
    w.addFile("Tavro.vst3/bin", big);
    const Bytes package = build(w);

    // The child's file-size limit ends it in the middle of writing, as a kill would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        KWErrorText childError;
        KWWIDataHelper::installPackage(asPackage(package), package.size(), {}, childError, context);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    ASSERT_EQ(temporariesIn(inFolder("Tavro.vst3")).size(), 1u) << "the interrupted install left no temporary";
    EXPECT_EQ(modeOf(inFolder("Tavro.vst3/bin")), -1);

    ASSERT_TRUE(install(package)) << error;
    EXPECT_EQ(readBytes(inFolder("Tavro.vst3/bin")), big);
    EXPECT_EQ(temporariesIn(root), std::vector<std::string>{});
}

// Nobody can foresee a temporary's name, so what another user puts beside the files an install
// writes neither fails the install nor is removed by it; only what looks like an interrupted
// write of root's own (the random form, a plain file of root's with one name) is cleared away.
TEST_F(Install, WhatSitsBesideTheFilesItWrites)
{
    const std::string stale = ".bin.0123456789abcdef.qdpart";
    const struct
    {
        const char* what;
        std::string name;
        void (*plant)(const std::string& at, const std::string& folder);
        bool removed;
    } cases[] = {
        {"the old name, a file of another user", ".bin.qdpart",
         [](const std::string& at, const std::string&) {
             writeBytes(at, bytesOf("theirs"));
             ASSERT_EQ(chown(at.c_str(), otherUser, otherUser), 0);
         },
         false},
        {"the old name, a folder", ".bin.qdpart",
         [](const std::string& at, const std::string&) { ASSERT_EQ(mkdir(at.c_str(), 0755), 0); }, false},
        {"the old name, a link", ".bin.qdpart",
         [](const std::string& at, const std::string& folder) {
             ASSERT_EQ(symlink((folder + "/../outside").c_str(), at.c_str()), 0);
         },
         false},
        {"an interrupted write of root's", stale,
         [](const std::string& at, const std::string&) { writeBytes(at, bytesOf("half")); }, true},
        {"an interrupted write's name for another file", ".other.0123456789abcdef.qdpart",
         [](const std::string& at, const std::string&) { writeBytes(at, bytesOf("half")); }, true},
        {"that form, a file of another user", stale,
         [](const std::string& at, const std::string&) {
             writeBytes(at, bytesOf("theirs"));
             ASSERT_EQ(chown(at.c_str(), otherUser, otherUser), 0);
         },
         false},
        {"that form, a second name of a file", stale,
         [](const std::string& at, const std::string& folder) {
             writeBytes(folder + "/kept", bytesOf("kept"));
             ASSERT_EQ(link((folder + "/kept").c_str(), at.c_str()), 0);
         },
         false},
        {"that form, a link", stale,
         [](const std::string& at, const std::string& folder) {
             ASSERT_EQ(symlink((folder + "/../outside").c_str(), at.c_str()), 0);
         },
         false},
        {"that form, a folder", stale,
         [](const std::string& at, const std::string&) { ASSERT_EQ(mkdir(at.c_str(), 0700), 0); }, false},
        {"capital digits", ".bin.0123456789ABCDEF.qdpart",
         [](const std::string& at, const std::string&) { writeBytes(at, bytesOf("other")); }, false},
    };
    KWPackageWriter w = plugin();
    w.addDirectory("Tavro.vst3");
    w.addFile("Tavro.vst3/bin", bytesOf("new"));
    const Bytes package = build(w);
    for (const auto& c : cases)
    {
        TempFolder fresh;
        root = fresh / "root";
        context.installRoot = root;
        const std::string folder = inFolder("Tavro.vst3");
        ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(folder, 0755));
        writeBytes(root + "/" + vst3Folder + "/outside", bytesOf("outside"));
        c.plant(folder + "/" + c.name, folder);
        const auto planted = snapshot(folder);

        EXPECT_TRUE(install(package)) << c.what << ": " << error;
        EXPECT_EQ(readText(folder + "/bin"), "new") << c.what;
        auto expected = planted;
        expected["bin"] = "f 644 3";
        if (c.removed)
            expected.erase(c.name);
        EXPECT_EQ(snapshot(folder), expected) << c.what;
        EXPECT_EQ(readText(root + "/" + vst3Folder + "/outside"), "outside") << c.what;
    }
    root = tmp / "root";
}

// A package's own files are never taken for temporaries, whatever their names look like, also
// when a second install fails before it has written them again.
TEST_F(Install, PackageFilesWithTemporaryNamesAreKept)
{
    KWPackageWriter w = plugin();
    w.addDirectory("Tavro.vst3");
    w.addFile("Tavro.vst3/.a.qdpart", bytesOf("dot"));
    w.addFile("Tavro.vst3/a", bytesOf("a"));
    w.addFile("Tavro.vst3/b", bytesOf("b"));
    w.addFile("Tavro.vst3/.a.0123456789abcdef.qdpart", bytesOf("random form"));
    const Bytes package = build(w);
    ASSERT_TRUE(install(package)) << error;
    EXPECT_EQ(readText(inFolder("Tavro.vst3/.a.qdpart")), "dot");
    EXPECT_EQ(readText(inFolder("Tavro.vst3/a")), "a");
    EXPECT_EQ(readText(inFolder("Tavro.vst3/b")), "b");
    EXPECT_EQ(readText(inFolder("Tavro.vst3/.a.0123456789abcdef.qdpart")), "random form");

    // A folder where b goes ends the second install before its last file.
    ASSERT_EQ(unlink(inFolder("Tavro.vst3/b").c_str()), 0);
    ASSERT_EQ(mkdir(inFolder("Tavro.vst3/b").c_str(), 0755), 0);
    EXPECT_FALSE(install(package));
    EXPECT_EQ(error.title, "Couldn't write file.");
    EXPECT_EQ(readText(inFolder("Tavro.vst3/.a.0123456789abcdef.qdpart")), "random form");
}

namespace
{
size_t openDescriptors()
{
    return snapshot("/proc/self/fd").size();
}
} // namespace

// Each node costs a few folder opens however deep it lies, and a tree thousands deep holds few
// descriptors open; a path that parts from the last one deep down reopens only a few folders.
TEST_F(Install, DeepTreesAreWalkedInLinearTime)
{
    constexpr size_t depth = 2000;
    KWInstallTree tree;
    ASSERT_TRUE(tree.open(root, "/deep", KWFolderTrust{}, root + "/deep")) << tree.reason();
    const size_t descriptorsBefore = openDescriptors();
    std::string path;
    size_t mostDescriptors = 0;
    for (size_t level = 1; level <= depth; ++level)
    {
        path += (path.empty() ? "d" : "/d");
        ASSERT_EQ(tree.prepareFolder(path, 0755), KWInstallTree::FolderResult::ready) << level << ": " << tree.reason();
        if (level % 50 == 0)
            mostDescriptors = std::max(mostDescriptors, openDescriptors());
    }
    ASSERT_EQ(tree.writeFile(path + "/f", reinterpret_cast<const unsigned char*>("deep"), 4, 0644),
              KWInstallTree::WriteResult::written)
        << tree.reason();
    EXPECT_LE(tree.foldersOpened(), 2 * depth + 1);
    EXPECT_LE(mostDescriptors - descriptorsBefore, depth / 32 + 40);

    // Back up to a level that is not kept open, then on again.
    const size_t openedBefore = tree.foldersOpened();
    const std::string partWay = path.substr(0, 2 * 1000 - 1); // 1000 folders deep
    ASSERT_EQ(tree.writeFile(partWay + "/g", reinterpret_cast<const unsigned char*>("g"), 1, 0644),
              KWInstallTree::WriteResult::written)
        << tree.reason();
    EXPECT_LE(tree.foldersOpened() - openedBefore, 32u);
    EXPECT_EQ(readText(root + "/deep/" + partWay + "/g"), "g");
}

// A folder of the user the install is for may lie on the way (a folder they chose in their
// home); the same folder is refused for an install for somebody else.
TEST_F(Install, FoldersOfTheUserTheInstallIsFor)
{
    const passwd* user = getpwnam("nobody");
    if (user == nullptr || user->pw_uid == 0)
        GTEST_SKIP() << "no unprivileged user to own the folder";
    const std::string home = root + "/home/someone";
    ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(home, 0755));
    ASSERT_EQ(chown(home.c_str(), user->pw_uid, user->pw_gid), 0);
    KWPackageWriter w;
    w.kind = kwKindVST2;
    w.addFile("Tavro.so", bytesOf("vst2"));
    const Bytes package = build(w);

    context.userName = "tester";
    EXPECT_FALSE(install(package, "/home/someone/.vst"));
    EXPECT_EQ(error, (KWErrorText{"Couldn't create directory.", home + "/.vst: Belongs to another user"}));
    context.userName = "nobody";
    EXPECT_TRUE(install(package, "/home/someone/.vst")) << error;
    EXPECT_EQ(readText(home + "/.vst/Tavro.so"), "vst2");
}
