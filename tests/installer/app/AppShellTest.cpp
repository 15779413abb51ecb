/*
 * Checks what surrounds the wizard's pages: the decision to run, restart with rights or stop, the
 * flag raised by termination signals, the opening of links and the command line. Most cases are
 * tables of inputs and expected answers, run against fakes that record argument vectors instead of
 * starting programs. The real spawner and launcher get tests of their own, with short shell
 * commands and a probe program. Some tests change the process's own signal handlers or environment
 * variables, which the other tests share, so they put handlers back or unset variables once they
 * have their result.
 */
#include "KWCommandLine.h"
#include "KWProcessSpawner.h"
#include "KWSignal.h"
#include "KWStartup.h"
#include "KWUrlOpener.h"

#include "../package/TempFolder.h"

#include "OpenerEnvironment.h"
#include "ProbeReport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// Stands in for the real spawner: it keeps the argument vectors in call order and answers a status
// chosen beforehand, so a restart can be tested without asking anybody for rights.
struct FakeSpawner : KWProcessSpawner
{
    int runAndWait(const std::vector<std::string>& arguments) override
    {
        calls.push_back(arguments);
        return status;
    }
    std::vector<std::vector<std::string>> calls;
    int status = 0;
};

// The lambda holds its own copy of the map, because callers pass temporaries that are gone after
// the statement. The pointers it returns point into that copy and last no longer than it does. An
// unset name gives null, as getenv does, while a variable set to nothing gives an empty string.
KWStartup::Environment environmentOf(const std::map<std::string, std::string>& values)
{
    return [values](const char* name) -> const char* {
        const auto it = values.find(name);
        return it != values.end() ? it->second.c_str() : nullptr;
    };
}

TEST(Startup, Decision)
{
    using D = KWStartup::Decision;
    struct Case
    {
        uid_t euid;
        bool restarted;
        bool privateRoot;
        std::string executable;
        D decision;
    };
    // In these rows uid 0 runs the wizard even when it is the restarted copy, and uid 1000 is
    // restarted only from an absolute path without an equals sign. The last two rows differ from
    // the third in the path alone, so it is the path that turns a restart into a stop.
    const Case cases[] = {
        {0, false, false, "/opt/Tavro Installer/Contents/MacOS/QDInstallationManager", D::runWizard},
        {0, true, false, "/x/QD", D::runWizard},
        {1000, false, false, "/x/QD", D::restartPrivileged},
        {1000, true, false, "/x/QD", D::stop},           // asked once already: no loop
        {1000, false, true, "/x/QD", D::runWizard},      // a private root needs no rights
        {1000, false, false, "/x/a=b/QD", D::stop},      // env would read the path as a variable
        {1000, false, false, "relative/QD", D::stop},
        {1000, false, false, "", D::stop},
    };
    for (const Case& c : cases)
    {
        KWStartup::Inputs in;
        in.effectiveUser = c.euid;
        in.restartedCopy = c.restarted;
        in.privateInstallRoot = c.privateRoot;
        in.executable = c.executable;
        EXPECT_EQ(KWStartup::decide(in), c.decision) << c.euid << " " << c.restarted << " " << c.executable;
    }
}

TEST(Startup, RestartArgumentVector)
{
    TempFolder home;
    // The second row sets HOME but no XAUTHORITY, so the expected vector names this file. In the
    // third row the home has no such file, and the variable is left out instead of pointing
    // nowhere.
    writeBytes(home / ".Xauthority", bytesOf("cookie"));
    const std::string exe = "/opt/Tavro Installer/Contents/MacOS/QDInstallationManager";
    // env takes words of the form NAME=value as variables up to the first word without an equals
    // sign, which it runs. The marker therefore has to stand before the program's path.
    const std::string marker = std::string(KWStartup::restartMarker) + "=1";
    struct Case
    {
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
    };
    // Each vector element reaches the program as one argument, with no shell in between: the blank
    // and the semicolon in the first row's path stay plain text and need no quoting.
    const Case cases[] = {
        {{{"DISPLAY", ":0"}, {"XAUTHORITY", "/run/user/1000/x auth; rm -rf ~"}},
         {"pkexec", "env", "DISPLAY=:0", "XAUTHORITY=/run/user/1000/x auth; rm -rf ~", marker, exe}},
        {{{"DISPLAY", ":1"}, {"HOME", home.path()}},
         {"pkexec", "env", "DISPLAY=:1", "XAUTHORITY=" + home.path() + "/.Xauthority", marker, exe}},
        {{{"DISPLAY", ":1"}, {"HOME", "/nonexistent"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {"pkexec", "env", "DISPLAY=:1", "WAYLAND_DISPLAY=wayland-0", marker, exe}},
        {{}, {"pkexec", "env", marker, exe}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KWStartup::restartArguments(exe, environmentOf(c.environment)), c.arguments);
}

TEST(Startup, RestartRunsOneCopyAndAnswersItsStatus)
{
    for (const int status : {0, 126, 127})
    {
        FakeSpawner spawner;
        spawner.status = status;
        EXPECT_EQ(KWStartup::restart("/x/QD", environmentOf({{"DISPLAY", ":0"}}), spawner), status);
        // One call also means that a status other than 0 brings no second attempt. The check is
        // fatal because the next lines index the first call.
        ASSERT_EQ(spawner.calls.size(), 1u);
        EXPECT_EQ(spawner.calls[0].front(), "pkexec");
        EXPECT_EQ(spawner.calls[0].back(), "/x/QD");
    }
}

TEST(Startup, AMissingRightsToolOrARefusalIsExplainedAndADismissalIsNot)
{
    TempFolder tools;
    writeBytes(tools / "pkexec", bytesOf("#!/bin/sh\n"));
    chmod((tools / "pkexec").c_str(), 0755);
    // The folder stands second on the path, behind one that does not exist, so the search has to
    // go on past a missing entry.
    EXPECT_TRUE(KWStartup::canAskForRights(environmentOf({{"PATH", "/nonexistent:" + tools.path()}})));
    EXPECT_FALSE(KWStartup::canAskForRights(environmentOf({{"PATH", "/nonexistent"}})));
    EXPECT_NE(KWStartup::missingToolReason().find("\"pkexec\" package"), std::string::npos);

    EXPECT_NE(KWStartup::restartReason(KWStartup::rightsRefused), "");
    EXPECT_EQ(KWStartup::restartReason(KWStartup::rightsDismissed), ""); // the user's own choice
    EXPECT_EQ(KWStartup::restartReason(0), "");
}

TEST(Startup, PosixSpawnerWaitsAndAnswersTheExitStatus)
{
    KWPosixSpawner spawner;
    EXPECT_EQ(spawner.runAndWait({"sh", "-c", "exit 3"}), 3);
    // The shell ends itself by a signal and so has no exit status of its own. The spawner answers
    // 128 plus the signal's number, here 128 + 15 = 143, as shells do.
    EXPECT_EQ(spawner.runAndWait({"sh", "-c", "kill -TERM $$"}), 128 + SIGTERM);
    EXPECT_EQ(spawner.runAndWait({"/nonexistent/program"}), 127);
}

TEST(Signal, TerminateInterruptAndHangUpOnlyRaiseTheFlag)
{
    // Has to come before the first raise: under the default action SIGTERM would end the whole
    // test program.
    KWSignal::installTerminationHandler();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        // The flag stays up once raised, so without the reset the second and third signals would
        // pass on the strength of the first.
        KWSignal::reset();
        EXPECT_FALSE(KWSignal::terminationRequested());
        std::raise(signal);
        EXPECT_TRUE(KWSignal::terminationRequested()) << signal; // and the process is still here
        // The second raise shows that the handler is still in place after a delivery; a handler
        // good for one signal would let this one end the process.
        std::raise(signal);
        EXPECT_TRUE(KWSignal::terminationRequested()) << signal;
    }
    KWSignal::reset();
    // Gives the signals back their default action, so that the tests that follow can be
    // interrupted again.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
}

// Records launches without starting anything. It answers true throughout, so when open() answers
// false in these tests, the refusal did not come from the launcher.
struct FakeLauncher : KWLinkLauncher
{
    bool launch(const std::vector<std::string>& arguments, const KWUserIdentity* asUser,
                const std::vector<std::string>& environment) override
    {
        launched.push_back(arguments);
        // Copies the identity, since the pointer need not outlive the call. An empty optional
        // stands for a launch as the current user, and it is pushed as well so that both lists
        // keep the same index.
        users.push_back(asUser != nullptr ? std::optional<KWUserIdentity>(*asUser) : std::nullopt);
        lastEnvironment = environment;
        return true;
    }
    std::vector<std::vector<std::string>> launched;
    std::vector<std::optional<KWUserIdentity>> users;
    std::vector<std::string> lastEnvironment;
};

TEST(Links, OnlyWebLinksOpen)
{
    struct Case
    {
        std::string url;
        bool openable;
    };
    // The scheme may be in capitals, but a host has to follow it: three slashes leave the host
    // empty, and a host may not begin with a hyphen. Blanks, quotes, backticks and line breaks are
    // refused anywhere in the link.
    const Case cases[] = {
        {"https://ostrevan.example/legal/tavro-licence.html", true},
        {"http://ostrevan.example/a.html?x=1&y=$(id)", true}, // passed on as one argument
        {"HTTPS://ostrevan.example/", true},
        {"www.ostrevan.example/a.html", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://-x.html", false},
        {"https://a.audio/ b.html", false},
        {"https://a.audio/\"b.html", false},
        {"https://a.audio/`id`.html", false},
        {"https://a.audio/\nb.html", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(KWUrlOpener::isOpenableURL(c.url), c.openable) << c.url;
        FakeLauncher launcher;
        KWUrlOpener opener(launcher, 1000, std::nullopt);
        EXPECT_EQ(opener.open(c.url), c.openable) << c.url;
        EXPECT_EQ(launcher.launched.size(), c.openable ? 1u : 0u);
    }
}

TEST(Links, OpenedForTheUserAtTheScreenNeverAsRoot)
{
    const std::string url = "https://ostrevan.example/support/tavro.html";
    KWUserIdentity user;
    user.uid = 1000;
    user.gid = 1000;
    user.name = "ada";
    user.home = "/home/ada";

    {
        FakeLauncher launcher;
        KWUrlOpener opener(launcher, 1000, std::nullopt); // an unprivileged wizard opens it itself
        EXPECT_TRUE(opener.open(url));
        EXPECT_EQ(launcher.launched[0], (std::vector<std::string>{"xdg-open", url}));
        EXPECT_FALSE(launcher.users[0]);
    }
    {
        FakeLauncher launcher;
        KWUrlOpener opener(launcher, 0, user);
        EXPECT_TRUE(opener.open(url));
        ASSERT_TRUE(launcher.users[0]);
        EXPECT_EQ(launcher.users[0]->uid, 1000u);
        const auto& env = launcher.lastEnvironment;
        EXPECT_NE(std::find(env.begin(), env.end(), "HOME=/home/ada"), env.end());
        EXPECT_NE(std::find(env.begin(), env.end(), "USER=ada"), env.end());
    }
    // Two ways of having no user: no identity at all, and one with its fields left at their
    // defaults. Both must refuse the link rather than open it as root.
    for (const std::optional<KWUserIdentity>& nobody : {std::optional<KWUserIdentity>(), std::optional<KWUserIdentity>(KWUserIdentity{})})
    {
        FakeLauncher launcher;
        KWUrlOpener opener(launcher, 0, nobody); // root without a user to hand it to
        EXPECT_FALSE(opener.open(url));
        EXPECT_TRUE(launcher.launched.empty());
    }
}

TEST(Links, TheOpenerIsSearchedOnThePathItGetsAndHoldsNoDescriptorOfTheInstaller)
{
    // The opener under a name found only on the PATH handed to it, not on the installer's own.
    TempFolder folder;
    chmod(folder.path().c_str(), 0755);
    const std::string opener = folder / "tavro-test-opener";
    std::filesystem::create_symlink(TAVRO_LAUNCH_PROBE, opener);
    // Opened without O_CLOEXEC, so it would survive an exec. The probe sees just 0, 1 and 2 only
    // if the launcher keeps this descriptor from it.
    const int held = open("/dev/zero", O_RDONLY); // the message loop's pipe, for instance

    KWForkLauncher launcher;
    const std::vector<std::string> environment{"PATH=/nonexistent:" + folder.path(), "LANG=C.UTF-8"};
    const bool started = launcher.launch({"tavro-test-opener", "https://ostrevan.example/a.html"}, nullptr, environment);
    close(held);
    ASSERT_TRUE(started);
    const ProbeReport report = ProbeReport::waitFor(opener);
    ASSERT_TRUE(report.valid);
    EXPECT_EQ(report.descriptorNumbers(), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(report.environment, environment);

    // The same name with a path that lacks the folder: the launch itself has to answer false, not
    // just leave a child that fails unnoticed.
    EXPECT_FALSE(launcher.launch({"tavro-test-opener"}, nullptr, {"PATH=/nonexistent"}));
}

TEST(Links, ARootCopyHandsTheUsersOwnVariablesToTheOpener)
{
    setenv("HOME", "/root", 1);
    setenv("XDG_CONFIG_HOME", "/root/.config", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus", 1);
    setenv("LD_LIBRARY_PATH", "/tmp/lib", 1);
    KWUserIdentity ada;
    ada.uid = 1000;
    ada.name = "ada";
    ada.home = "/home/ada";
    // Built while root's variables are still set, and kept as strings of its own, so unsetting
    // them below does not change what is checked.
    const std::vector<std::string> environment = KWUrlOpener::openerEnvironment(&ada);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("LD_LIBRARY_PATH");

    std::map<std::string, std::string> values;
    for (const std::string& entry : environment)
    {
        EXPECT_TRUE(OpenerEnvironment::isAllowed(OpenerEnvironment::nameOf(entry))) << entry;
        // Splits at the first equals sign, so a value may contain more of them.
        values[std::string(OpenerEnvironment::nameOf(entry))] = entry.substr(entry.find('=') + 1);
    }
    EXPECT_EQ(values["HOME"], "/home/ada");
    EXPECT_EQ(values["USER"], "ada");
    EXPECT_EQ(values["LOGNAME"], "ada");
    EXPECT_EQ(values["XDG_RUNTIME_DIR"], "/run/user/1000");
    EXPECT_EQ(values["PATH"], "/usr/local/bin:/usr/bin:/bin");
    // Uses count because operator[] would insert the missing name and could not tell absent from
    // empty.
    EXPECT_EQ(values.count("XDG_CONFIG_HOME"), 0u); // root's, not the user's
    EXPECT_EQ(values.count("DBUS_SESSION_BUS_ADDRESS"), 0u);
    EXPECT_EQ(values.count("LD_LIBRARY_PATH"), 0u);
}

TEST(CommandLine, Options)
{
    struct Case
    {
        std::vector<const char*> argv;
        std::string root;
        std::string user;
        std::string home;
        bool report;
        bool error;
    };
    const Case cases[] = {
        {{"qd"}, "/", "", "", false, false},
        {{"qd", "--install-root", "/tmp/r", "--user", "ada", "--home=/home/ada", "--report-pages"}, "/tmp/r", "ada",
         "/home/ada", true, false},
        {{"qd", "--install-root=relative"}, "/", "", "", false, true},
        {{"qd", "--install-root"}, "/", "", "", false, true},
        {{"qd", "--user="}, "/", "", "", false, true},
        {{"qd", "--unknown"}, "/", "", "", false, true},
        {{"qd", "-psn_0_123"}, "/", "", "", false, true},
    };
    for (const Case& c : cases)
    {
        // The vector has no null pointer at its end as a real argv does, so the parser has to go
        // by the count.
        const KWCommandLine line = KWCommandLine::parse(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(!line.error.empty(), c.error) << line.error;
        if (c.error)
            continue;
        EXPECT_EQ(line.installRoot, c.root);
        // An absent option reads as empty here. That is not ambiguous, since an empty value such
        // as "--user=" is an error and has been skipped above.
        EXPECT_EQ(line.userName.value_or(""), c.user);
        EXPECT_EQ(line.homeDir.value_or(""), c.home);
        EXPECT_EQ(line.reportPages, c.report);
    }
}
} // namespace
