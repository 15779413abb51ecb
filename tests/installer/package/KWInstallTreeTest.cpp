#include "InstallFixture.h"
#include "KWReplacingFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// No such user on the machine: what they own belongs to "another user".
constexpr uid_t otherUser = 12345;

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
    folderRefused,   // "Couldn't create directory." for the install folder
    nodeModeRefused, // "Couldn't set file attributes" for the folder node
    fileRefused,     // "Couldn't write file." for the file node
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
// text, and that nothing outside the root changed (the fixture checks the sentinel's modes and
// contents), nor the planted entry when the install refused it.
TEST_F(PlantedEntries, AnswerAndNothingOutsideChanges)
{
    const struct
    {
        Place place;
        Planted what;
        Answer answer;
    } cases[] = {
        {Place::installFolder, Planted::rootLink, Answer::installs},
        {Place::installFolder, Planted::userLink, Answer::folderRefused},
        {Place::installFolder, Planted::hardLink, Answer::folderRefused},
        {Place::installFolder, Planted::file, Answer::folderRefused},
        {Place::installFolder, Planted::fifo, Answer::folderRefused},
        {Place::installFolder, Planted::folder, Answer::installs},
        {Place::installFolder, Planted::userFolder, Answer::folderRefused},
        {Place::installFolder, Planted::openFolder, Answer::folderRefused},
        {Place::installFolder, Planted::stickyFolder, Answer::installs},
        {Place::onTheWay, Planted::rootLink, Answer::installs},
        {Place::onTheWay, Planted::userLink, Answer::folderRefused},
        {Place::onTheWay, Planted::hardLink, Answer::folderRefused},
        {Place::onTheWay, Planted::file, Answer::folderRefused},
        {Place::onTheWay, Planted::fifo, Answer::folderRefused},
        {Place::onTheWay, Planted::folder, Answer::installs},
        {Place::onTheWay, Planted::userFolder, Answer::folderRefused},
        {Place::onTheWay, Planted::openFolder, Answer::folderRefused},
        {Place::onTheWay, Planted::stickyFolder, Answer::installs},
        {Place::directoryNode, Planted::rootLink, Answer::nodeModeRefused},
        {Place::directoryNode, Planted::userLink, Answer::nodeModeRefused},
        {Place::directoryNode, Planted::hardLink, Answer::nodeModeRefused},
        {Place::directoryNode, Planted::file, Answer::nodeModeRefused},
        {Place::directoryNode, Planted::fifo, Answer::nodeModeRefused},
        {Place::directoryNode, Planted::folder, Answer::installs},
        {Place::directoryNode, Planted::userFolder, Answer::installs},
        {Place::directoryNode, Planted::openFolder, Answer::installs},
        {Place::fileNode, Planted::rootLink, Answer::installs}, // the link is replaced, not followed
        {Place::fileNode, Planted::userLink, Answer::installs},
        {Place::fileNode, Planted::hardLink, Answer::installs},    // the name is replaced
        {Place::fileNode, Planted::file, Answer::installs},
        {Place::fileNode, Planted::fifo, Answer::installs},
        {Place::fileNode, Planted::folder, Answer::fileRefused},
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
            EXPECT_EQ(error, (KWErrorText{"Couldn't create directory.", installFolder})) << what;
            break;
        case Answer::nodeModeRefused:
            EXPECT_FALSE(installed) << what;
            EXPECT_EQ(error, (KWErrorText{"Couldn't set file attributes", at})) << what;
            break;
        case Answer::fileRefused:
            EXPECT_FALSE(installed) << what;
            EXPECT_EQ(error, (KWErrorText{"Couldn't write file.", at})) << what;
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

// An install killed while it wrote a file leaves that file's temporary behind; the next install
// of the file removes it.
TEST_F(Install, StaleTemporaryOfAnInterruptedInstallIsRemoved)
{
    Bytes big(1 << 20);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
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
    const std::string stale = inFolder("Tavro.vst3/" + KWReplacingFile::temporaryName("bin"));
    ASSERT_GT(modeOf(stale), 0) << "the interrupted install left no temporary";
    EXPECT_EQ(modeOf(inFolder("Tavro.vst3/bin")), -1);

    ASSERT_TRUE(install(package)) << error;
    EXPECT_EQ(readBytes(inFolder("Tavro.vst3/bin")), big);
    for (const auto& [path, kind] : snapshot(root))
        EXPECT_EQ(path.find(".qdpart"), std::string::npos) << path;
}

// Whatever sits at a file's temporary name is taken for what an interrupted write left: it is
// removed (a link without following it), unless it is a folder, which fails the write.
TEST(KWReplacingFile, WhatSitsAtTheTemporaryName)
{
    const struct
    {
        const char* what;
        void (*plant)(const std::string& at, const std::string& outside);
        bool writes;
    } cases[] = {
        {"stale file", [](const std::string& at, const std::string&) { writeBytes(at, bytesOf("half")); }, true},
        {"link", [](const std::string& at, const std::string& outside) { ASSERT_EQ(symlink(outside.c_str(), at.c_str()), 0); }, true},
        {"FIFO", [](const std::string& at, const std::string&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, true},
        {"folder", [](const std::string& at, const std::string&) { ASSERT_EQ(mkdir(at.c_str(), 0755), 0); }, false},
    };
    for (const auto& c : cases)
    {
        TempFolder tmp;
        const std::string outside = tmp / "outside.txt", target = tmp / "file.bin";
        writeBytes(outside, bytesOf("outside"));
        writeBytes(target, bytesOf("old"));
        const int oldMode = modeOf(target);
        c.plant(tmp / KWReplacingFile::temporaryName("file.bin"), outside);
        KWReplacingFile file;
        const bool written = file.open(target, 0640) && file.write("new", 3) && file.commit();
        EXPECT_EQ(written, c.writes) << c.what;
        EXPECT_EQ(readText(target), c.writes ? "new" : "old") << c.what;
        EXPECT_EQ(modeOf(target), c.writes ? 0640 : oldMode) << c.what;
        EXPECT_EQ(readText(outside), "outside") << c.what;
    }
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
    EXPECT_EQ(error, (KWErrorText{"Couldn't create directory.", home + "/.vst"}));
    context.userName = "nobody";
    EXPECT_TRUE(install(package, "/home/someone/.vst")) << error;
    EXPECT_EQ(readText(home + "/.vst/Tavro.so"), "vst2");
}
