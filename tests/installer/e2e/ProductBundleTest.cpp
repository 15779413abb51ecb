// The installer with the bundle the build packs, run through its wizard for a real other user of
// this machine (nobody), and then what that user gets: the plug-in, the manual where the help
// menu opens it, and the factory presets in their own preset folder, owned by them, which a
// processor made for them loads and walks. What the user has in their home (a changed preset,
// links to root's files) never lets the root install write anywhere the user could not.
#include "InstallerWindowTest.h"

#include "../package/TempFolder.h"

#include "GuiRig.h"
#include "InstalledPresets.h"

#include "InstallerModel.h"
#include "KWBundleReader.h"

#include "editor/NamedActions.h"
#include "processor/ProductFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const std::string factoryPresets = std::string(TAVRO_FACTORY_PRESETS) + "/Factory Presets";
const std::string builtManual = TAVRO_MANUAL;

// Owner and group of a path, its link not followed.
std::pair<uid_t, gid_t> ownerOf(const std::string& path)
{
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0)
        return {static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
    return {st.st_uid, st.st_gid};
}

class ProductBundleTest : public InstallerWindowTest
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: installs as root for another user and checks what that user owns";
        const passwd* entry = getpwnam("nobody");
        if (entry == nullptr || entry->pw_uid == 0)
            GTEST_SKIP() << "no unprivileged user \"nobody\" to install for";
        user = {entry->pw_uid, entry->pw_gid};
        InstallerWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The user reaches their home and the installed files through the test's folder.
        ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
        root = temp / "root";
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(secret.c_str(), 0700), 0);
        writeBytes(secret + "/keep.txt", bytesOf("root's own"));
        ASSERT_EQ(chmod((secret + "/keep.txt").c_str(), 0600), 0);
        secretBefore = snapshot(secret);
    }

    void TearDown() override
    {
        if (!secret.empty() && fs::exists(secret))
        {
            EXPECT_EQ(snapshot(secret), secretBefore) << "root wrote into its own folder for the user";
            EXPECT_EQ(modeOf(secret + "/keep.txt"), 0600);
            EXPECT_EQ(readText(secret + "/keep.txt"), "root's own");
        }
    }

    // A home folder of the user's own (mode 0700, as Debian makes them).
    std::string userHome(const std::string& name)
    {
        const std::string home = temp / name;
        EXPECT_EQ(mkdir(home.c_str(), 0700), 0);
        EXPECT_EQ(chown(home.c_str(), user.first, user.second), 0);
        return home;
    }

    void installFor(const std::string& name, const std::string& home)
    {
        ASSERT_NO_FATAL_FAILURE(
            launch(stagedApp, {"--install-root", root, "--user", name, "--home", home, "--report-pages"}));
        ASSERT_NO_FATAL_FAILURE(installAsOffered());
    }

    static std::string presetFolder(const std::string& home)
    {
        return home + "/.local/share/Ostrevan/drosvel audio tavro/Presets";
    }

    // The presets below a folder, the install record left out.
    static std::map<std::string, std::vector<unsigned char>> presetsIn(const std::string& folder)
    {
        auto files = filesBelow(folder);
        files.erase(".installed");
        return files;
    }

    // Every entry below the folder (and the folder) that the given account does not own.
    static std::vector<std::string> notOwnedBy(const std::string& folder, std::pair<uid_t, gid_t> owner)
    {
        std::vector<std::string> others;
        if (ownerOf(folder) != owner)
            others.push_back(folder);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (ownerOf(entry.path()) != owner)
                others.push_back(entry.path());
        return others;
    }

    // The JUCE side of the checks runs without the test's X server, which ends here.
    void leaveDisplay()
    {
        xvfb.stop();
        setenv("DISPLAY", ":headless", 1);
    }

    TempFolder temp;
    std::string root;
    const std::string secret = temp / "root-only";
    std::map<std::string, std::string> secretBefore;
    std::pair<uid_t, gid_t> user;
};

TEST(ProductBundle, OffersThePlugInThePresetsAndTheManual)
{
    if (!fs::exists(stagedApp + programInside))
        GTEST_SKIP() << "the staged installer is not built: " << stagedApp;
    std::vector<PackageInfo> list;
    ASSERT_EQ(KWBundleReader::readBundle(list, stagedApp + "/Contents/Resources/QDData.qdbundle"), KWBundleReader::ok);
    InstallerModel model;
    ASSERT_EQ(KWBundleReader::buildCatalogue(&model, list), KWBundleReader::ok);
    std::vector<std::string> names;
    for (const PackageInfo& p : model.packages)
        names.push_back(p.displayName);
    EXPECT_EQ(names, (std::vector<std::string>{"Tavro VST3", "Tavro Presets KW", "drosvel audio tavro Documentation"}));
    EXPECT_EQ(model.productName, "Tavro");
}

TEST_F(ProductBundleTest, InstallsEveryComponentAndTheUserGetsThePresetsAndTheManual)
{
    const std::string home = userHome("home");
    ASSERT_NO_FATAL_FAILURE(installFor("nobody", home));

    // Every component, ticked as the selection page offers it, is installed.
    EXPECT_TRUE(filesBelow(root + "/usr/local/lib/vst3/Tavro.vst3") == filesBelow(TAVRO_BUILT_VST3));
    const std::string manual = root + "/usr/local/share/doc/Ostrevan/drosvel audio tavro/drosvel audio tavro Manual.pdf";
    EXPECT_EQ(readBytes(manual), readBytes(builtManual));
    EXPECT_EQ(modeOf(manual), 0644);
    const std::string shipped = root + "/usr/local/share/Ostrevan/Plugins/Tavro Presets";
    EXPECT_TRUE(presetsIn(shipped + "/Factory Presets") == filesBelow(factoryPresets));

    // The user's preset folder holds the factory presets, and everything the install made in
    // the home is the user's.
    const auto factory = filesBelow(factoryPresets);
    ASSERT_EQ(factory.size(), 11u);
    EXPECT_TRUE(presetsIn(presetFolder(home) + "/Factory Presets") == factory);
    EXPECT_EQ(modeOf(presetFolder(home) + "/Factory Presets/Wide Room.xml"), 0644);
    EXPECT_EQ(notOwnedBy(home, user), std::vector<std::string>{});

    leaveDisplay();
    ProductFolders::User folders;
    folders.home = home;
    tavrotest::expectFactoryPresetsWorkFor(folders, juce::File(presetFolder(home)));

    // "Open Manual..." hands the installed manual to the desktop's opener.
    guitest::Plugin plugin;
    auto opened = std::make_shared<guitest::FakeDesktop::State>();
    guitest::FakeDesktop desktop(opened);
    NamedActions actions(plugin.processor->getEditorConnection(), [&]() -> GUIDesktop& { return desktop; }, [](Views) {},
                         [] { return Views::Main; });
    const juce::File installed = ProductFolders::manualFile(plugin.processor->getName(), juce::File(root));
    ASSERT_EQ(installed.getFullPathName().toStdString(), manual);
    actions.manualFile = installed;
    actions.helpMenuChosen(NamedActions::openManualItem);
    ASSERT_EQ(opened->opened.size(), 1u);
    EXPECT_EQ(juce::URL(opened->opened[0]).getLocalFile(), installed);
    EXPECT_TRUE(opened->alerts.empty());
}

TEST_F(ProductBundleTest, APresetTheUserChangedSurvivesAReinstall)
{
    const std::string home = userHome("home");
    ASSERT_NO_FATAL_FAILURE(installFor("nobody", home));
    const std::string factory = presetFolder(home) + "/Factory Presets";
    const std::string tuned = factory + "/Wide Room.xml";
    writeBytes(tuned, bytesOf("<tuned by the user/>"));
    writeBytes(presetFolder(home) + "/Mine.xml", bytesOf("<the user's own/>"));
    ASSERT_EQ(chown((presetFolder(home) + "/Mine.xml").c_str(), user.first, user.second), 0);
    ASSERT_TRUE(fs::remove(factory + "/Ping-Pong.xml"));

    ASSERT_NO_FATAL_FAILURE(installFor("nobody", home));
    EXPECT_EQ(readText(tuned), "<tuned by the user/>");
    EXPECT_EQ(readText(presetFolder(home) + "/Mine.xml"), "<the user's own/>");
    auto expected = filesBelow(factoryPresets);
    expected["Wide Room.xml"] = bytesOf("<tuned by the user/>");
    EXPECT_TRUE(presetsIn(factory) == expected) << "a deleted factory preset comes back, the others as shipped";
    EXPECT_EQ(notOwnedBy(home, user), std::vector<std::string>{});
}

// Any other user of the machine gets the presets later from the installed script, with no
// argument: it takes the presets that lie beside it.
TEST_F(ProductBundleTest, AnotherUserGetsThemFromTheInstalledScript)
{
    ASSERT_NO_FATAL_FAILURE(installFor("tavro-no-such-user", userHome("home")));
    const std::string other = userHome("other");
    const std::string script = root + "/usr/local/share/Ostrevan/Plugins/Tavro Presets/install-presets.sh";
    std::string said;
    EXPECT_EQ(runProgram({"setpriv", "--reuid=" + std::to_string(user.first), "--regid=" + std::to_string(user.second),
                          "--clear-groups", "env", "-i", "HOME=" + other, "PATH=/usr/bin:/bin", "bash", script},
                         &said),
              0);
    EXPECT_NE(said.find("11 added"), std::string::npos) << said;
    EXPECT_TRUE(presetsIn(presetFolder(other) + "/Factory Presets") == filesBelow(factoryPresets));
    EXPECT_EQ(notOwnedBy(other, user), std::vector<std::string>{});
}

// Started by the user without rights, below a folder of their own, the installer is that user
// and gives them the presets itself.
TEST_F(ProductBundleTest, WithoutRightsBelowTheUsersOwnFolderTheUserGetsThePresets)
{
    const std::string own = temp / "own-root";
    ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
    ASSERT_EQ(chown(own.c_str(), user.first, user.second), 0);
    const std::string home = userHome("home");
    ASSERT_NO_FATAL_FAILURE(launchThrough(
        "/usr/bin/setpriv", {"--reuid=" + std::to_string(user.first), "--regid=" + std::to_string(user.second),
                             "--clear-groups", stagedApp + programInside, "--install-root", own, "--user", "nobody",
                             "--home", home, "--report-pages"}));
    ASSERT_NO_FATAL_FAILURE(installAsOffered());
    EXPECT_TRUE(presetsIn(presetFolder(home) + "/Factory Presets") == filesBelow(factoryPresets));
    EXPECT_EQ(notOwnedBy(home, user), std::vector<std::string>{});
    EXPECT_EQ(notOwnedBy(own, user), std::vector<std::string>{});
}

// A link the user put in their home, to a folder or file only root may touch, leads the install
// nowhere: what is written there is written by the user, who cannot.
TEST_F(ProductBundleTest, LinksTheUserPlantedLeadTheInstallNowhere)
{
    const struct
    {
        const char* what;
        const char* link;   // below the home
        std::string target; // root's own
    } cases[] = {
        {"the data folder", ".local/share", secret},
        {"the preset folder", ".local/share/Ostrevan/drosvel audio tavro/Presets", secret},
        {"the factory folder", ".local/share/Ostrevan/drosvel audio tavro/Presets/Factory Presets", secret},
        {"a factory preset", ".local/share/Ostrevan/drosvel audio tavro/Presets/Factory Presets/default.xml",
         secret + "/keep.txt"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string home = userHome("home-" + std::to_string(n++));
        const fs::path link = fs::path(home) / c.link;
        for (fs::path folder = link.parent_path(); folder != fs::path(home); folder = folder.parent_path())
        {
            fs::create_directories(folder);
            ASSERT_EQ(chown(folder.c_str(), user.first, user.second), 0);
        }
        ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), user.first, user.second), 0);

        ASSERT_NO_FATAL_FAILURE(installFor("nobody", home));
        EXPECT_TRUE(isLink(link)) << link;
        EXPECT_EQ(snapshot(secret), secretBefore);
        EXPECT_EQ(modeOf(secret + "/keep.txt"), 0600);
        EXPECT_EQ(notOwnedBy(home, user), std::vector<std::string>{});
    }
}

// Installed as root for root (no user at the screen), the presets go to root's own home only; for
// a user the system does not know, to nobody. Each case says so on the installer's error output.
TEST_F(ProductBundleTest, ForRootThePresetsGoOnlyToRootsOwnHome)
{
    const struct
    {
        const char* what;
        const char* user;
        std::pair<uid_t, gid_t> owner; // the home's
        mode_t mode;
        bool given;
        const char* says;
    } cases[] = {
        {"root's own home", "root", {0, 0}, 0700, true, ""},
        {"a home another user owns", "root", user, 0700, false, "is not root's own, so root was not given the presets"},
        {"a home others may write", "root", {0, 0}, 0777, false, "is not root's own, so root was not given the presets"},
        {"a user the system does not know", "tavro-no-such-user", user, 0700, false, "there is no user"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string home = temp / ("home-" + std::to_string(n++));
        ASSERT_EQ(mkdir(home.c_str(), c.mode), 0);
        ASSERT_EQ(chmod(home.c_str(), c.mode), 0);
        ASSERT_EQ(chown(home.c_str(), c.owner.first, c.owner.second), 0);

        ASSERT_NO_FATAL_FAILURE(installFor(c.user, home));
        if (c.given)
        {
            EXPECT_TRUE(presetsIn(presetFolder(home) + "/Factory Presets") == filesBelow(factoryPresets));
            EXPECT_EQ(notOwnedBy(home, c.owner), std::vector<std::string>{});
        }
        else
        {
            EXPECT_TRUE(fs::is_empty(home));
            EXPECT_NE(installer.errorOutput().find(c.says), std::string::npos) << installer.errorOutput();
            // How a user gets them later.
            EXPECT_NE(installer.errorOutput().find("install-presets.sh"), std::string::npos);
        }
    }
}
} // namespace
