#include "InstallFixture.h"
#include "KWScriptRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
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
// home, the C locale and the folder it starts in.
TEST_F(Install, ScriptSeesAFixedEnvironment)
{
    KWPackageWriter w = plugin();
    w.addDirectory("Tavro.vst3");
    w.addScript(true, "Tavro.vst3/post.sh", "env > \"$HOME/env.txt\"\n");
    const Bytes package = build(w);
    {
        CallerEnvironment caller({{"LD_LIBRARY_PATH", "/nonexistent-caller-libs"},
                                  {"QD_CALLER_SECRET", "leaked"},
                                  {"PATH", "/nonexistent-caller-bin:/usr/bin:/bin"},
                                  {"LANG", "de_DE.UTF-8"}});
        ASSERT_TRUE(install(package)) << error;
    }
    const std::vector<std::string> lines = linesOf(readText(tmp / "env.txt"));
    const std::set<std::string> seen(lines.begin(), lines.end());
    const std::set<std::string> expected = {
        std::string("PATH=") + KWScriptRunner::searchPath,
        "HOME=" + tmp.path(),
        "USER=tester",
        "LANG=C",
        "PWD=" + inFolder("Tavro.vst3"),
    };
    EXPECT_EQ(seen, expected);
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
    } cases[] = {
        {"no shell", "/nonexistent/sh", "/tmp", false},
        {"no place for the private copy", "/bin/sh", "/nonexistent", false},
        {"private copy in a folder everybody may write", "/bin/sh", openBase, false},
        {"content that does not decode", "/bin/sh", "/tmp", true},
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
        EXPECT_EQ(error, (KWErrorText{"Error", "Couldn't execute script file."})) << c.what;
        EXPECT_EQ(modeOf(marker), -1) << c.what << ": something ran";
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
