#include "InstallFixture.h"
#include "KWScriptRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

namespace
{
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Sets environment variables for one scope and puts the old values back.
class CallerEnvironment
{
public:
    explicit CallerEnvironment(std::vector<std::pair<std::string, std::string>> values)
    {
        for (const auto& [name, value] : values)
        {
            const char* old = std::getenv(name.c_str());
            saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~CallerEnvironment()
    {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
} // namespace

// Whoever can write the install folder keeps replacing the script there while packages install;
// what runs is always the package's own script.
TEST_F(Install, SwappedScriptNeverRuns)
{
    const std::string folder = root + "/" + vst3Folder;
    ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(folder, 0755));
    const std::string swapped = tmp / "swapped-ran";
    const std::string ran = tmp / "ran.log";
    KWPackageWriter w = plugin();
    w.addScript(false, "pre.sh", "echo ran >> \"" + ran + "\"\n");
    const Bytes package = build(w);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string evil = "touch \"" + swapped + "\"\n";
        for (unsigned n = 0; !stop.load(std::memory_order_relaxed); ++n)
        {
            const std::string next = folder + "/evil-" + std::to_string(n % 64);
            writeBytes(next, bytesOf(evil));
            chmod(next.c_str(), 0755);
            std::rename(next.c_str(), (folder + "/pre.sh").c_str());
        }
    });
    constexpr int installs = 200;
    int succeeded = 0;
    for (int i = 0; i < installs; ++i)
        succeeded += install(package) ? 1 : 0;
    stop.store(true);
    swapper.join();

    EXPECT_EQ(succeeded, installs) << error;
    EXPECT_EQ(modeOf(swapped), -1) << "a swapped script ran";
    EXPECT_EQ(linesOf(readText(ran)).size(), static_cast<size_t>(succeeded));
}

// Nothing of the caller's environment reaches a script: it sees the search path, its user and
// home and the C locale, starts in a folder only root can enter, with no signal blocked or
// ignored, whatever its caller blocks or ignores.
TEST_F(Install, ScriptSeesAFixedEnvironment)
{
    TempFolder base;
    context.scriptFolder = base.path();
    KWPackageWriter w = plugin();
    w.addDirectory("Tavro.vst3");
    w.addScript(true, "Tavro.vst3/post.sh",
                "env > \"$HOME/env.txt\"\n"
                "stat -c '%a %u' . > \"$HOME/start.txt\"\n"
                // Built-ins only: the shell blocks every signal for a moment around each fork,
                // so a child reading the shell's status could catch that mask.
                "while read -r l; do case \"$l\" in SigBlk:*|SigIgn:*) echo \"$l\";; esac; done"
                " < /proc/$$/status > \"$HOME/signals.txt\"\n");
    const Bytes package = build(w);
    {
        CallerEnvironment caller({{"LD_LIBRARY_PATH", "/nonexistent-caller-libs"},
                                  {"QD_CALLER_SECRET", "leaked"},
                                  {"PATH", "/nonexistent-caller-bin:/usr/bin:/bin"},
                                  {"LANG", "de_DE.UTF-8"}});
        sigset_t term, old;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, &old);
        const auto oldHangUp = std::signal(SIGHUP, SIG_IGN);
        const bool installed = install(package);
        std::signal(SIGHUP, oldHangUp);
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        ASSERT_TRUE(installed) << error;
    }
    const std::vector<std::string> lines = linesOf(readText(tmp / "env.txt"));
    std::set<std::string> seen(lines.begin(), lines.end());
    // The private folder it started in has a random name.
    std::string start;
    for (const std::string& line : lines)
        if (line.rfind("PWD=", 0) == 0)
            start = line.substr(4);
    seen.erase("PWD=" + start);
    EXPECT_EQ(start.rfind(base.path() + "/qdscript-", 0), 0u) << start;
    const std::set<std::string> expected = {
        std::string("PATH=") + KWScriptRunner::searchPath,
        "HOME=" + tmp.path(),
        "USER=tester",
        "LANG=C",
        "QD_INSTALL_FOLDER=" + root + "/" + vst3Folder, // the package's folder, below the install root
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(readText(tmp / "start.txt"), "700 " + std::to_string(geteuid()) + "\n");
    // The standard signals (1 to 31; the C library keeps some real-time ones of its own).
    const std::vector<std::string> signals = linesOf(readText(tmp / "signals.txt"));
    ASSERT_EQ(signals.size(), 2u);
    for (const std::string& line : signals)
        EXPECT_EQ(std::stoull(line.substr(line.find('\t') + 1), nullptr, 16) & 0x7FFFFFFFull, 0u) << line;
    EXPECT_EQ(snapshot(base.path()), (std::map<std::string, std::string>{}));
}

// A script, and whatever it starts as another user, holds none of the installer's open files and
// has no controlling terminal: a session of its own, whose number is the shell's.
TEST_F(Install, ScriptHoldsNoFileOfTheInstallerAndNoTerminal)
{
    const std::string open = tmp / "installer-secret";
    writeBytes(open, bytesOf("secret"));
    const int inherited = ::open(open.c_str(), O_RDONLY); // no close-on-exec, as a toolkit's might be
    ASSERT_GE(inherited, 0);
    KWPackageWriter w = plugin();
    w.addScript(true, "post.sh",
                "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$HOME/files.txt\"\n"
                "echo \"$$ $(cut -d' ' -f6,7 /proc/$$/stat)\" > \"$HOME/session.txt\"\n");
    const bool installed = install(build(w));
    close(inherited);
    ASSERT_TRUE(installed) << error;
    const std::vector<std::string> files = linesOf(readText(tmp / "files.txt"));
    EXPECT_FALSE(files.empty());
    for (const std::string& file : files)
        EXPECT_NE(file, open);
    // Its own number twice (session leader), then no terminal (0).
    std::istringstream session(readText(tmp / "session.txt"));
    long pid = 0, leader = 0, terminal = -1;
    ASSERT_TRUE(session >> pid >> leader >> terminal);
    EXPECT_EQ(leader, pid);
    EXPECT_EQ(terminal, 0);
}

// A script that cannot be started fails its package; only the package's own script ever runs.
TEST_F(Install, ScriptsThatCannotStartFailTheirPackage)
{
    const std::string marker = tmp / "ran";
    const std::string openBase = tmp / "open-base";
    ASSERT_EQ(mkdir(openBase.c_str(), 0755), 0);
    ASSERT_EQ(chmod(openBase.c_str(), 0777), 0);
    const struct
    {
        const char* what;
        std::string shell;
        std::string scriptFolder;
        bool undecodable; // the script's content does not decode; its name is a tolerated one
        std::string text;
    } cases[] = {
        {"no shell", "/nonexistent/sh", "/tmp", false,
         "Couldn't execute script file. /nonexistent/sh: No such file or directory"},
        {"no place for the private copy", "/bin/sh", "/nonexistent", false,
         "Couldn't execute script file. /nonexistent: No such file or directory"},
        {"private copy in a folder everybody may write", "/bin/sh", openBase, false,
         "Couldn't execute script file. " + openBase + ": Writable by other users"},
        {"content that does not decode", "/bin/sh", "/tmp", true, "Couldn't execute script file."},
    };
    for (const auto& c : cases)
    {
        const std::string name = "Icon\r";
        KWPackageWriter w = plugin();
        w.addScript(true, name, "touch \"" + marker + "\"\n");
        Bytes package = build(w);
        if (c.undecodable)
        {
            package[findText(package, "kw77") + 3] = '8';
            KWPackageWriter::seal(package);
            // Something already lies where the script would be written.
            ASSERT_TRUE(KWWIDataHelper::mkdirRecursive(root + "/" + vst3Folder, 0755));
            writeBytes(inFolder(name), bytesOf("touch \"" + marker + "\"\n"));
        }
        context.shell = c.shell;
        context.scriptFolder = c.scriptFolder;
        EXPECT_FALSE(install(package)) << c.what;
        EXPECT_EQ(error, (KWErrorText{"Error", c.text})) << c.what;
        EXPECT_EQ(modeOf(marker), -1) << c.what << ": something ran";
        // The tree's copy of a script that was written goes; what lay there before stays.
        if (c.undecodable)
            EXPECT_GE(modeOf(inFolder(name)), 0) << c.what;
        else
            EXPECT_EQ(modeOf(inFolder(name)), -1) << c.what;
        unlink(inFolder(name).c_str());
    }
    EXPECT_EQ(snapshot(openBase), (std::map<std::string, std::string>{}));
}

// An empty script does nothing and fails nothing.
TEST_F(Install, EmptyScriptRuns)
{
    KWPackageWriter w = plugin();
    w.addScript(true, "post.sh", "");
    EXPECT_TRUE(install(build(w))) << error;
}

// A script whose place in the tree is longer than a path can name still runs, from its copy.
TEST_F(Install, DeepScriptRuns)
{
    const std::string marker = tmp / "deep-ran";
    KWPackageWriter w = plugin();
    // Names as long as a package holds, in folders of the longest names a folder can have.
    constexpr size_t longestName = 4090, longestComponent = 250;
    const std::string script = "/post.sh";
    std::string folder;
    while (folder.size() + 1 + longestComponent + script.size() <= longestName)
    {
        folder += (folder.empty() ? "" : "/") + std::string(longestComponent, 'd');
        w.addDirectory(folder);
    }
    folder += "/" + std::string(longestName - folder.size() - 1 - script.size(), 'e');
    w.addDirectory(folder);
    w.addScript(true, folder + script, "touch \"" + marker + "\"\n");
    ASSERT_TRUE(install(build(w))) << error;
    EXPECT_GT(inFolder(folder + "/post.sh").size(), static_cast<size_t>(PATH_MAX));
    EXPECT_EQ(modeOf(marker), 0644);
}

// The private copy and its folder are gone after the run, whatever the script left beside itself.
TEST_F(Install, PrivateCopiesAreRemoved)
{
    TempFolder base;
    context.scriptFolder = base.path();
    KWPackageWriter w = plugin();
    w.addScript(false, "pre.sh", "touch \"$(dirname \"$0\")/left-behind\"\n");
    ASSERT_TRUE(install(build(w))) << error;
    EXPECT_EQ(snapshot(base.path()), (std::map<std::string, std::string>{}));
    EXPECT_EQ(modeOf(inFolder("pre.sh")), -1);
}

namespace
{
// Custom data for /tmp whose post-install script makes its presets readable by everybody, as a
// package author would write it, with a path relative to the folder the script lies in.
Bytes presetPackage(const std::string& marker)
{
    KWPackageWriter w;
    w.kind = kwKindCustomData;
    w.addDirectory("TavroData");
    w.addDirectory("TavroData/Presets");
    w.addFile("TavroData/Presets/Warm.xml", bytesOf("<preset/>"), 0600);
    w.addScript(true, "TavroData/post.sh", "chmod 0644 Presets/*.xml\ntouch '" + marker + "'\n");
    return build(w);
}

// Someone else's folder where the package's folder goes, holding a link to a root-only file
// (the sentinel's keep.txt, mode 0600) among the presets.
void plantPresets(const std::string& root, const std::string& secret, uid_t owner)
{
    const std::string data = root + "/tmp/TavroData";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((data + "/Presets").c_str(), 0755), 0);
    ASSERT_EQ(symlink(secret.c_str(), (data + "/Presets/Evil.xml").c_str()), 0);
    for (const std::string& path : {data, data + "/Presets", data + "/Presets/Evil.xml"})
        ASSERT_EQ(lchown(path.c_str(), owner, owner), 0);
}
} // namespace

// A folder another user made where the package's folder goes is refused before anything is
// written into it or any script runs; the root-only file their link points at keeps its bits.
TEST_F(Install, PackageFolderOfAnotherUserIsRefused)
{
    ASSERT_EQ(mkdir((root + "/tmp").c_str(), 01777), 0);
    ASSERT_EQ(chmod((root + "/tmp").c_str(), 01777), 0);
    plantPresets(root, sentinel + "/keep.txt", otherUser);
    const std::string marker = tmp / "script-ran";
    EXPECT_FALSE(install(presetPackage(marker)));
    EXPECT_EQ(error, (KWErrorText{"Couldn't create directory.", root + "/tmp/TavroData: Belongs to another user"}));
    EXPECT_EQ(modeOf(sentinel + "/keep.txt"), 0600);
    EXPECT_EQ(modeOf(marker), -1);
    EXPECT_EQ(modeOf(root + "/tmp/TavroData/Presets/Warm.xml"), -1);
}

// A script starts in its private folder, so a relative path in it never reaches into the tree,
// even where the tree's folders belong to the user the install is for.
TEST_F(Install, ScriptsDoNotStartInTheTree)
{
    const passwd* user = getpwnam("nobody");
    if (user == nullptr || user->pw_uid == 0)
        GTEST_SKIP() << "no unprivileged user to own the folders";
    context.userName = "nobody";
    ASSERT_EQ(mkdir((root + "/tmp").c_str(), 01777), 0);
    ASSERT_EQ(chmod((root + "/tmp").c_str(), 01777), 0);
    plantPresets(root, sentinel + "/keep.txt", user->pw_uid);
    const std::string marker = tmp / "script-ran";
    ASSERT_TRUE(install(presetPackage(marker))) << error;
    EXPECT_EQ(modeOf(marker), 0644) << "the script did not run";
    EXPECT_EQ(modeOf(sentinel + "/keep.txt"), 0600);
    EXPECT_EQ(modeOf(root + "/tmp/TavroData/Presets/Warm.xml"), 0600);
}

namespace
{
// The processes of a group that have not ended (a zombie has ended).
std::vector<pid_t> liveMembers(pid_t group)
{
    std::vector<pid_t> live;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return live;
    while (const dirent* e = readdir(proc))
    {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        const std::string stat = readText(std::string("/proc/") + e->d_name + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        // After the name: state, parent, group.
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        long parent = 0, processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z' && state != 'X')
            live.push_back(static_cast<pid_t>(std::atol(e->d_name)));
    }
    closedir(proc);
    return live;
}
} // namespace

// A script that does not end is ended with its whole process group, when a stop is asked for
// (after a short grace) and when it runs past its time limit, also when it ignores SIGTERM. Its
// package fails with a text that says so, and nothing of it is left running or behind.
TEST_F(Install, HangingScriptsAreEnded)
{
    const struct
    {
        const char* what;
        bool byStop;
        bool ignoresTerm;
    } cases[] = {
        {"stopped", true, false},
        {"stopped, SIGTERM ignored", true, true},
        {"past its time limit", false, false},
        {"past its time limit, SIGTERM ignored", false, true},
    };
    for (const auto& c : cases)
    {
        TempFolder base;
        context.scriptFolder = base.path();
        context.scriptStopGrace = std::chrono::milliseconds(200);
        context.scriptTimeLimit = c.byStop ? std::chrono::milliseconds(std::chrono::minutes(10)) : std::chrono::seconds(1);
        std::atomic<bool> stop{false};
        context.stopRequested = &stop;
        const std::string group = tmp / "group";
        unlink(group.c_str());
        KWPackageWriter w = plugin();
        w.addDirectory("Tavro.vst3");
        w.addScript(true, "Tavro.vst3/post.sh",
                    std::string(c.ignoresTerm ? "trap '' TERM\n" : "") + "sleep 1000 &\necho $$ > '" + group
                        + ".new'\nmv '" + group + ".new' '" + group + "'\nsleep 1000\n");
        const Bytes package = build(w);

        std::thread stopper([&] {
            if (c.byStop && eventually([&] { return modeOf(group) >= 0; }))
                stop.store(true, std::memory_order_release);
        });
        const bool installed = install(package);
        stopper.join();

        EXPECT_FALSE(installed) << c.what;
        EXPECT_EQ(error, (KWErrorText{"Error", c.byStop ? "Installation stopped. The script post.sh was ended."
                                                        : "The script post.sh ran longer than 1 second and was ended."}))
            << c.what;
        const pid_t members = static_cast<pid_t>(std::atol(readText(group).c_str()));
        ASSERT_GT(members, 0) << c.what;
        EXPECT_TRUE(eventually([&] { return liveMembers(members).empty(); })) << c.what << ": the group lives on";
        EXPECT_EQ(snapshot(base.path()), (std::map<std::string, std::string>{})) << c.what;
        EXPECT_EQ(modeOf(inFolder("Tavro.vst3/post.sh")), -1) << c.what;
    }
    context.stopRequested = nullptr;
}
