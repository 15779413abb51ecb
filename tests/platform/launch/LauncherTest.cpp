// The launcher starts the probe in place of a desktop opener and reads back what it got.
#include "DetachedLauncher.h"
#include "OpenerEnvironment.h"
#include "ProbeReport.h"
#include "ProgramSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
using Outcome = DetachedLauncher::Outcome;

// Gives each test a fresh folder holding a link to the probe. The probe names its report after the
// path it was started by, so reports land in that folder's bin and go away with it.
class Launcher : public ::testing::Test
{
protected:
    Launcher()
    {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/tavro-launch-XXXXXX";
        folder = mkdtemp(pattern);
        // Open to everybody, so that a probe started as another account can write its report.
        chmod(folder.c_str(), 0777);
        fs::create_directories(folder + "/bin");
        // Set explicitly because the umask limits the mode create_directories gives, and the
        // report is written in this folder.
        chmod((folder + "/bin").c_str(), 0777);
        opener = folder + "/bin/tavro-probe-opener";
        fs::create_symlink(TAVRO_LAUNCH_PROBE, opener);
    }
    ~Launcher() override { fs::remove_all(folder); }

    // Builds a request whose one argument holds a space and a semicolon, so splitting or shell
    // handling would show in the report. An empty environment selects the default one here; a test
    // cannot ask for an empty one through this helper.
    DetachedLauncher::Request request(const std::string& program, std::vector<std::string> environment = {}) const
    {
        DetachedLauncher::Request r;
        r.arguments = {program, "https://ostrevan.example/a b;c"};
        r.environment = environment.empty() ? std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + folder}
                                            : std::move(environment);
        return r;
    }

    std::string folder;
    std::string opener;
};

// Reads a descriptor of the test process the same way the probe reads its own, so the two results
// can be compared as text.
std::string targetOf(int fd)
{
    char buffer[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

TEST_F(Launcher, TheProgramHoldsOnlyTheStandardDescriptors)
{
    // Descriptors a host or the installer may hold without close-on-exec.
    const int file = open("/dev/zero", O_RDONLY);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // A number far above the others shows whether high descriptors are closed too, not just the
    // first few.
    const int high = dup2(file, 250);
    ASSERT_EQ(high, 250);

    const DetachedLauncher::Result result = DetachedLauncher::launch(request(opener));
    ASSERT_TRUE(result.started()) << result.error;
    // The test's own descriptors are closed before the ASSERT on the report, which would leave the
    // function early and leak them.
    const ProbeReport report = ProbeReport::waitFor(opener);
    close(file);
    close(pipeFds[0]);
    close(pipeFds[1]);
    close(high);
    ASSERT_TRUE(report.valid);

    // The whole set is compared, so one inherited descriptor, such as 250 or a pipe end, fails the
    // test.
    EXPECT_EQ(report.descriptorNumbers(), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(report.descriptors.at(0), "/dev/null");
    EXPECT_EQ(report.descriptors.at(1), "/dev/null");
    EXPECT_EQ(report.descriptors.at(2), targetOf(2)); // errors still reach the caller's terminal or log
    EXPECT_EQ(report.arguments, std::vector<std::string>{"https://ostrevan.example/a b;c"});
}

TEST_F(Launcher, TheProgramGetsTheEnvironmentItIsGivenAndNothingElse)
{
    // Placed in the test process's own environment, where plain inheritance would carry it into
    // the probe's report.
    setenv("TAVRO_LAUNCH_SECRET", "1", 1);
    const std::vector<std::string> environment{"PATH=/usr/bin", "HOME=/home/ada", "LANG=de_DE.UTF-8",
                                               "DISPLAY=:7"};
    ASSERT_TRUE(DetachedLauncher::launch(request(opener, environment)).started());
    unsetenv("TAVRO_LAUNCH_SECRET");
    const ProbeReport report = ProbeReport::waitFor(opener);
    ASSERT_TRUE(report.valid);
    // Comparing vectors checks the order of the entries as well as their content.
    EXPECT_EQ(report.environment, environment);
}

TEST_F(Launcher, TheProgramIsSearchedOnItsOwnPathNotTheCallers)
{
    // Found only on the program's own search path, after entries that must be skipped.
    const std::string program = fs::path(opener).filename();
    // Precondition: if the caller's PATH also held this name, a successful launch would not show
    // which path was searched.
    ASSERT_EQ(ProgramSearch::find(program, getenv("PATH") != nullptr ? getenv("PATH") : ""), "");
    // This PATH splits into "relative/bin", an empty entry, "/nonexistent" and the folder that
    // holds the link, so three entries are passed over before the match.
    const auto result = DetachedLauncher::launch(request(program, {"PATH=relative/bin::/nonexistent:" + folder + "/bin"}));
    ASSERT_TRUE(result.started()) << result.error;
    EXPECT_TRUE(ProbeReport::waitFor(opener).valid);

    // On the caller's path but not on the program's: not found.
    const auto missing = DetachedLauncher::launch(request("sh", {"PATH=" + folder + "/empty"}));
    // The folder named "empty" is never created, so the search has nothing to find and ends with
    // ENOENT.
    EXPECT_EQ(missing.outcome, Outcome::notFound);
    EXPECT_EQ(missing.error, ENOENT);
}

TEST_F(Launcher, SaysWhyAProgramCouldNotStart)
{
    // A file made by ofstream has no execute bit. Even root is refused with EACCES when no execute
    // bit is set at all.
    std::ofstream(folder + "/bin/plain") << "not a program\n";
    std::ofstream(folder + "/bin/no-interpreter") << "echo no #! line\n";
    // With the execute bit set, the refusal comes from the content instead: execve gives ENOEXEC
    // for a file that is neither a known binary format nor a #! script.
    chmod((folder + "/bin/no-interpreter").c_str(), 0755);
    struct Case
    {
        std::string program;
        Outcome outcome;
        int error;
    };
    // The outcome separates three kinds of failure: nothing at the path, something there that
    // cannot be run, and a request refused for its form. The relative path with a slash and the
    // empty name are of the last kind, told apart by ENOENT and EINVAL.
    const Case cases[] = {
        {folder + "/bin/missing", Outcome::notFound, ENOENT},
        {folder + "/bin/plain", Outcome::notExecutable, EACCES},
        {folder + "/bin/no-interpreter", Outcome::notExecutable, ENOEXEC}, // never handed to a shell
        {folder + "/bin", Outcome::notExecutable, EACCES},
        {"bin/tavro-probe-opener", Outcome::invalid, ENOENT},
        {"", Outcome::invalid, EINVAL},
    };
    for (const Case& c : cases)
    {
        const auto result = DetachedLauncher::launch(request(c.program));
        EXPECT_EQ(result.outcome, c.outcome) << c.program;
        EXPECT_EQ(result.error, c.error) << c.program;
    }
    // A program found in a later folder after a refused one still starts, as execvp does.
    fs::create_directories(folder + "/first");
    // This file has the right name but no execute bit, and its folder comes first in PATH, so the
    // search meets the refusal before the real link.
    std::ofstream(folder + "/first/tavro-probe-opener") << "x";
    const auto later = DetachedLauncher::launch(request("tavro-probe-opener", {"PATH=" + folder + "/first:" + folder + "/bin"}));
    EXPECT_TRUE(later.started()) << later.error;
    EXPECT_TRUE(ProbeReport::waitFor(opener).valid);
}

TEST_F(Launcher, LeavesNoChildAndRunsInASessionOfItsOwnWithSignalsAtTheirDefaults)
{
    // A host may block signals on its message thread and ignore others.
    sigset_t blocked, previous;
    // A blocked mask and ignored signals both survive exec, unlike handlers, so the probe would
    // show them unless they were reset before it started.
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    struct sigaction ignore{}, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, &before);

    const auto result = DetachedLauncher::launch(request(opener));
    // Both settings are restored before the first ASSERT, so a failure here does not leave the
    // later tests with altered signals.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGUSR2, &before, nullptr);
    ASSERT_TRUE(result.started());
    int status = 0;
    // With WNOHANG, waitpid returns 0 for a child still running and its pid for an ended one. Only
    // -1 with ECHILD shows that there is no child at all.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1); // nothing of ours to reap, running or ended
    EXPECT_EQ(errno, ECHILD);

    const ProbeReport report = ProbeReport::waitFor(opener);
    ASSERT_TRUE(report.valid);
    EXPECT_NE(report.ppid, getpid());
    EXPECT_NE(report.sid, getsid(0));
    // The kernel prints the mask as hexadecimal with one bit for each signal, signal n at bit n -
    // 1. On x86 Linux SIGUSR1 is 10, so leaving it blocked would give 0000000000000200.
    EXPECT_EQ(report.blockedSignals, "0000000000000000");
    EXPECT_EQ(report.ignoredSignals, "0000000000000000");
}

TEST_F(Launcher, RunsAsTheAccountGivenInTheFolderGiven)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start a program as another account";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    DetachedLauncher::Request r = request(opener);
    // The supplementary groups are given as a list of one, so any group kept from root would make
    // the set comparison below fail.
    r.account = DetachedLauncher::Account{nobody->pw_uid, nobody->pw_gid, {nobody->pw_gid}};
    // The fixture opened this folder to everybody, so the other account can enter it.
    r.workingFolder = folder;
    ASSERT_TRUE(DetachedLauncher::launch(r).started());
    const ProbeReport report = ProbeReport::waitFor(opener);
    ASSERT_TRUE(report.valid);
    EXPECT_EQ(report.uid, static_cast<long>(nobody->pw_uid));
    EXPECT_EQ(report.euid, static_cast<long>(nobody->pw_uid));
    EXPECT_EQ(report.gid, static_cast<long>(nobody->pw_gid));
    EXPECT_EQ(report.groups, (std::set<long>{static_cast<long>(nobody->pw_gid)}));
    EXPECT_EQ(report.workingFolder, folder);

    // A folder the account cannot enter leaves it in "/".
    r.workingFolder = "/root";
    ASSERT_TRUE(DetachedLauncher::launch(r).started());
    // waitFor removed the first report after reading it, so this call waits for the second launch
    // and cannot read the old folder again.
    EXPECT_EQ(ProbeReport::waitFor(opener).workingFolder, "/");
}

TEST(OpenerEnvironmentTest, KeepsWhatADesktopOpenerNeedsAndNothingElse)
{
    // The expected list keeps the source order and the first of the two PATH entries. It lacks
    // "LC_=x", which has nothing after the prefix, and "no-equals", which is no NAME=VALUE pair.
    const char* source[] = {"PATH=/usr/local/bin:/usr/bin", "HOME=/home/ada", "LD_PRELOAD=/tmp/evil.so",
                            "LC_ALL=de_DE.UTF-8", "LC_=x", "LANG=de_DE.UTF-8", "DISPLAY=:0", "PATH=/second",
                            "XDG_CONFIG_HOME=/home/ada/.config", "XDG_SEAT=seat0", "AWS_SECRET_ACCESS_KEY=k",
                            "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus", "JUCE_X=1", "no-equals",
                            "BROWSER=firefox", "WAYLAND_DISPLAY=wayland-0", nullptr};
    EXPECT_EQ(OpenerEnvironment::from(source),
              (std::vector<std::string>{"PATH=/usr/local/bin:/usr/bin", "HOME=/home/ada", "LC_ALL=de_DE.UTF-8",
                                        "LANG=de_DE.UTF-8", "DISPLAY=:0", "XDG_CONFIG_HOME=/home/ada/.config",
                                        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus", "BROWSER=firefox",
                                        "WAYLAND_DISPLAY=wayland-0"}));
    // Without a PATH the program gets the default one, which is also the one searched.
    const char* bare[] = {"HOME=/h", nullptr};
    EXPECT_EQ(OpenerEnvironment::from(bare),
              (std::vector<std::string>{"HOME=/h", std::string("PATH=") + ProgramSearch::defaultPath}));

    // The expected result shows set replacing HOME where it stands and adding the absent USER at
    // the end, while remove takes the LANG entry out.
    std::vector<std::string> e{"HOME=/root", "LANG=C"};
    OpenerEnvironment::set(e, "HOME", "/home/ada");
    OpenerEnvironment::set(e, "USER", "ada");
    OpenerEnvironment::remove(e, "LANG");
    EXPECT_EQ(e, (std::vector<std::string>{"HOME=/home/ada", "USER=ada"}));
}
} // namespace
