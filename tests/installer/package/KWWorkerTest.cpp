/*
 * Runs the worker's Initialize and Install threads on small bundles in a temporary folder and
 * checks what they leave in the shared KWWorkerState and its model. Initialize reads and verifies
 * the bundle and fills the package list; a test then selects packages and starts Install, which
 * reports through status, percent, lastError and the failed mark of each package. A test looks at
 * the model only after it has joined the worker or seen its final status. Pipes and marker files
 * hold a script at a known point, so stops and swaps land there. The last tests check the thread
 * class alone.
 */
#include "Fixtures.h"
#include "KWBundleReader.h"
#include "KWData.h"
#include "KWThread.h"
#include "KWWorker.h"
#include "KWWorkerState.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
Bytes pluginPackage(const std::string& name, const std::string& extraScript = {})
{
    KWPackageWriter w;
    w.kind = kwKindVST3;
    if (!extraScript.empty())
        w.addScript(false, name + "-pre.sh", extraScript);
    w.addDirectory(name + ".vst3");
    w.addFile(name + ".vst3/bin", bytesOf(name));
    return build(w);
}

// The state holds a plain pointer to the model, so the model is declared first and outlives it.
// homeDir is the temporary folder itself, one level above the install root; the scripts reach the
// pipe and marker files there as $3.
class Workers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.model = &model;
        state.bundlePath = tmp / "QDData.qdbundle";
        state.context.installRoot = tmp / "root";
        state.context.userName = "tester";
        state.context.homeDir = tmp.path();
        mkdir((tmp / "root").c_str(), 0755);
    }

    // Works on the same state at each call, so a test can run it again after a failure. The join
    // comes before the status is read, which makes the result the final one.
    int runInitialize()
    {
        auto thread = KWWorker::startInitialize(state);
        EXPECT_TRUE(thread->join());
        return state.status.load(std::memory_order_acquire);
    }

    void selectAll()
    {
        for (PackageInfo& p : model.packages)
            p.selected = true;
    }

    // Returns an empty string when the file is missing, because getline on a stream that did not
    // open leaves the string as it was. Since no test package has an empty bin, "" means not
    // installed.
    std::string installed(const std::string& name) const
    {
        std::ifstream in(tmp / ("root/" + kindFolder(kwKindVST3) + "/" + name + ".vst3/bin"));
        std::string s;
        std::getline(in, s);
        return s;
    }

    TempFolder tmp;
    InstallerModel model;
    KWWorkerState state;
};
} // namespace

TEST_F(Workers, InitializeOutcomes)
{
    // No bundle has been written yet, so this is the outcome for a missing file.
    EXPECT_EQ(runInitialize(), KWWorkerState::error);
    EXPECT_EQ(model.errorCode, 3);
    EXPECT_EQ(model.catalogueState, 0);

    KWPackageWriter nameless;
    nameless.addScript(true, "post.sh", "true");
    writeBytes(state.bundlePath, bundleOf({build(nameless)}));
    EXPECT_EQ(runInitialize(), KWWorkerState::error);
    EXPECT_EQ(model.errorCode, 7);
    EXPECT_EQ(model.catalogueState, 2);
    // The catalogue step fails after the read, so the package stays in the list although the run
    // ends in error.
    EXPECT_EQ(model.packages.size(), 1u);

    // A package that fails its digest stops the read; its texts are the run's.
    Bytes broken = pluginPackage("Tavro");
    // build has already sealed the package, so flipping its last byte makes content and digest
    // disagree. The intact package in front of it does not save the run.
    broken.back() ^= 0xFF;
    writeBytes(state.bundlePath, bundleOf({pluginPackage("Tavro"), broken}));
    EXPECT_EQ(runInitialize(), KWWorkerState::error);
    EXPECT_EQ(model.errorCode, 6);
    EXPECT_EQ(state.lastError, (KWErrorText{"File corrupted.", "Installer was corrupted."}));

    writeBytes(state.bundlePath, bundleOf({pluginPackage("Tavro"), pluginPackage("Tavro Extra")}));
    // This run reuses the state of the failed ones: the error code has to go from 6 back to 0 and
    // the old texts have to be cleared.
    EXPECT_EQ(runInitialize(), KWWorkerState::done);
    EXPECT_TRUE(state.lastError.empty()) << state.lastError;
    EXPECT_EQ(model.errorCode, 0);
    EXPECT_EQ(model.productName, "Tavro");
    EXPECT_EQ(model.packages[1].displayName, "Tavro Extra VST3 (MacOS)");
}

TEST_F(Workers, InstallCountsPercentAndEndsDone)
{
    // The second package's script waits on a pipe, so the test sees the state between packages.
    const std::string gate = tmp / "gate";
    // Opening a pipe for reading blocks until someone opens it for writing. The script of Two
    // therefore waits with One finished, and percent stands at 1 of 2, which is 50, for as long as
    // the test needs.
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    writeBytes(state.bundlePath,
               bundleOf({pluginPackage("One"), pluginPackage("Two", "read line < \"$3/gate\"\n")}));
    ASSERT_EQ(runInitialize(), KWWorkerState::done);
    selectAll();

    auto thread = KWWorker::startInstall(state);
    ASSERT_TRUE(thread->isStarted());
    EXPECT_TRUE(eventually([&] { return state.percent.load() == 50; }));
    EXPECT_EQ(state.status.load(std::memory_order_acquire), KWWorkerState::running);
    {
        std::ofstream open(gate);
        open << "go\n";
    }
    ASSERT_TRUE(thread->join());
    EXPECT_EQ(state.percent.load(), 100);
    EXPECT_EQ(state.status.load(std::memory_order_acquire), KWWorkerState::done);
    EXPECT_EQ(installed("One"), "One");
    EXPECT_EQ(installed("Two"), "Two");
    EXPECT_FALSE(model.packages[0].failed);
    EXPECT_FALSE(model.packages[1].failed);
}

TEST_F(Workers, CorruptSecondPackageStopsTheInstall)
{
    const Bytes one = pluginPackage("One"), two = pluginPackage("Two"), three = pluginPackage("Three");
    writeBytes(state.bundlePath, bundleOf({one, two, three}));
    ASSERT_EQ(runInitialize(), KWWorkerState::done);
    selectAll();
    // The bytes read at the start change after they were verified; each package is verified
    // again just before it is installed.
    ASSERT_NE(model.bundle, nullptr);
    // The bundle has 16 bytes before its first package and the packages follow without gaps, so
    // this is the last byte of the second one. With packages of 400 bytes each it would be 16 +
    // 400 + 400 - 1 = 815, where the second spans 416 to 815.
    model.bundle->getPtr()[16 + one.size() + two.size() - 1] ^= 0xFF;

    auto thread = KWWorker::startInstall(state);
    ASSERT_TRUE(thread->join());
    // done only says that the run ended. The failure shows in the mark and in lastError, and
    // percent stays at one package of three, 33. The third package was never tried, so it carries
    // no mark.
    ASSERT_EQ(state.status.load(std::memory_order_acquire), KWWorkerState::done);
    EXPECT_EQ(state.percent.load(), 33);
    ASSERT_EQ(model.packages.size(), 3u);
    EXPECT_FALSE(model.packages[0].failed);
    EXPECT_TRUE(model.packages[1].failed);
    EXPECT_FALSE(model.packages[2].failed);
    EXPECT_EQ(installed("One"), "One");
    EXPECT_EQ(installed("Two"), "");
    EXPECT_EQ(installed("Three"), "");
    EXPECT_EQ(state.lastError, (KWErrorText{"File corrupted.", "Installer was corrupted."}));
}

// Each run keeps its own error texts: two Install workers failing at the same time in different
// ways each report their own failure, and a run that succeeds reports none.
TEST_F(Workers, ConcurrentRunsKeepTheirOwnErrorTexts)
{
    writeBytes(state.bundlePath, bundleOf({pluginPackage("One"), pluginPackage("Two")}));
    ASSERT_EQ(runInitialize(), KWWorkerState::done);
    selectAll();
    // The second entry's folder cannot be made: its parent is a file.
    model.packages[1].targetPath = "/blocked/here";
    writeBytes(tmp / "root/blocked", bytesOf("a file"));

    TempFolder otherTmp;
    InstallerModel otherModel;
    KWWorkerState other;
    other.model = &otherModel;
    other.bundlePath = otherTmp / "QDData.qdbundle";
    other.context = state.context;
    // The copied context still names the first run's root, so it is replaced before use.
    other.context.installRoot = otherTmp.path();
    writeBytes(other.bundlePath, bundleOf({pluginPackage("One")}));
    auto init = KWWorker::startInitialize(other);
    ASSERT_TRUE(init->join());
    ASSERT_EQ(other.status.load(std::memory_order_acquire), KWWorkerState::done);
    otherModel.packages[0].selected = true;
    otherModel.packages[0].packageLength -= 1; // reads one byte short: the length no longer matches

    InstallerModel cleanModel;
    KWWorkerState clean;
    clean.model = &cleanModel;
    clean.bundlePath = otherTmp / "QDData.qdbundle";
    clean.context = other.context;
    auto cleanInit = KWWorker::startInitialize(clean);
    ASSERT_TRUE(cleanInit->join());
    cleanModel.packages[0].selected = true;

    // All three workers start before the first join, so their runs can overlap. Repeating this
    // gives a text shared between runs many chances to show up in the wrong state.
    for (int round = 0; round < 20; ++round)
    {
        auto a = KWWorker::startInstall(state);
        auto b = KWWorker::startInstall(other);
        auto c = KWWorker::startInstall(clean);
        ASSERT_TRUE(a->join() && b->join() && c->join());
        ASSERT_EQ(state.status.load(std::memory_order_acquire), KWWorkerState::done);
        ASSERT_EQ(other.status.load(std::memory_order_acquire), KWWorkerState::done);
        ASSERT_EQ(clean.status.load(std::memory_order_acquire), KWWorkerState::done);
        EXPECT_EQ(state.lastError, (KWErrorText{"Couldn't create directory.", tmp / "root/blocked/here: Not a directory"}));
        EXPECT_EQ(other.lastError, (KWErrorText{"File corrupted.", "Filesize mismatch."}));
        EXPECT_TRUE(clean.lastError.empty()) << clean.lastError;
        EXPECT_TRUE(model.packages[1].failed);
        EXPECT_TRUE(otherModel.packages[0].failed);
        EXPECT_FALSE(cleanModel.packages[0].failed);
        // The published lists carry the marks; clear them for the next round.
        model.packages[1].failed = false;
        otherModel.packages[0].failed = false;
    }
}

TEST_F(Workers, NothingSelected)
{
    writeBytes(state.bundlePath, bundleOf({pluginPackage("One")}));
    ASSERT_EQ(runInitialize(), KWWorkerState::done);
    auto thread = KWWorker::startInstall(state);
    ASSERT_TRUE(thread->join());
    EXPECT_EQ(state.status.load(std::memory_order_acquire), KWWorkerState::done);
    // With nothing to install percent never moves, so only status tells that the run is over.
    EXPECT_EQ(state.percent.load(), 0);
    EXPECT_FALSE(model.packages[0].failed);
    EXPECT_EQ(installed("One"), "");
}

TEST_F(Workers, StopRequestEndsTheInstallBetweenNodes)
{
    const std::string gate = tmp / "gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    writeBytes(state.bundlePath,
               bundleOf({pluginPackage("One", "touch \"$3/waiting\"; read line < \"$3/gate\"\n"), pluginPackage("Two")}));
    ASSERT_EQ(runInitialize(), KWWorkerState::done);
    selectAll();

    auto thread = KWWorker::startInstall(state);
    // The marker proves that the script is running. The stop has to be raised before the pipe is
    // opened; the other way round, the script could end and the files of One be written before the
    // worker sees the request.
    ASSERT_TRUE(eventually([&] { return access((tmp / "waiting").c_str(), F_OK) == 0; }));
    state.stopRequested.store(true);
    {
        std::ofstream open(gate);
        open << "go\n";
    }
    KWWorker::stopAndWait(state, thread.get());
    EXPECT_EQ(state.status.load(std::memory_order_acquire), KWWorkerState::done);
    // The script ended by itself once the pipe opened, so the text names no script, unlike that of
    // a script that had to be ended.
    EXPECT_EQ(state.lastError, (KWErrorText{"Error", "Installation stopped."}));
    EXPECT_TRUE(model.packages[0].failed);
    EXPECT_FALSE(model.packages[1].failed);
    EXPECT_EQ(installed("One"), "");
    EXPECT_EQ(installed("Two"), "");
}

// The privileged copy reads the bundle once, at its start: a bundle the invoking user swaps in
// afterwards, with packages of the very same lengths, is never read, and what installs is what
// was verified at the start.
TEST_F(Workers, BundleSwappedAfterTheStartIsNotRead)
{
    const auto package = [](const std::string& content, const std::string& marker) {
        KWPackageWriter w;
        w.kind = kwKindVST3;
        w.addDirectory("Tavro.vst3");
        w.addFile("Tavro.vst3/bin", bytesOf(content));
        w.addScript(true, "post.sh", "touch '" + marker + "'\n");
        return build(w);
    };
    const std::string original = tmp / "original-ran", swapped = tmp / "swapped!-ran";
    const Bytes first = package("original", original), second = package("swapped!", swapped);
    // Equal sizes keep the offsets and lengths read at the start valid for the swapped bundle too.
    // Otherwise a second read could fail on its length and the test would pass for the wrong
    // reason.
    ASSERT_EQ(first.size(), second.size());
    writeBytes(state.bundlePath, bundleOf({first}));
    ASSERT_EQ(runInitialize(), KWWorkerState::done);
    selectAll();
    writeBytes(state.bundlePath, bundleOf({second}));

    auto thread = KWWorker::startInstall(state);
    ASSERT_TRUE(thread->join());
    EXPECT_TRUE(state.lastError.empty()) << state.lastError;
    EXPECT_EQ(installed("Tavro"), "original");
    // touch creates a file with 0666 less the umask, so 0644 shows that the script ran, and with a
    // umask of 022.
    EXPECT_EQ(modeOf(original), 0644);
    EXPECT_EQ(modeOf(swapped), -1) << "the swapped bundle's script ran";
}

// Raising stopRequested is all the application does to end an install: a script that hangs is
// ended after its grace, its package fails, and the worker publishes its final status.
TEST_F(Workers, StopRequestEndsAHangingScript)
{
    state.context.scriptStopGrace = std::chrono::milliseconds(100);
    writeBytes(state.bundlePath, bundleOf({pluginPackage("One", "touch \"$3/waiting\"; sleep 1000\n"), pluginPackage("Two")}));
    ASSERT_EQ(runInitialize(), KWWorkerState::done);
    selectAll();

    auto thread = KWWorker::startInstall(state);
    ASSERT_TRUE(eventually([&] { return access((tmp / "waiting").c_str(), F_OK) == 0; }));
    state.stopRequested.store(true, std::memory_order_release);
    // The status is polled before the join, so the worker has to publish it without anyone waiting
    // for the thread.
    EXPECT_TRUE(eventually([&] { return state.status.load(std::memory_order_acquire) == KWWorkerState::done; }));
    ASSERT_TRUE(thread->join());
    EXPECT_EQ(state.lastError, (KWErrorText{"Error", "Installation stopped. The script One-pre.sh was ended."}));
    EXPECT_TRUE(model.packages[0].failed);
    EXPECT_FALSE(model.packages[1].failed);
    EXPECT_EQ(installed("Two"), "");
}

// A thread object that goes while its thread runs waits for it: the thread may use its owner's state.
TEST(KWThread, DestructorWaitsForTheThread)
{
    std::atomic<bool> release{false};
    std::atomic<int> ended{0};
    // The thread function is a lambda without captures, passed as a plain function with one void
    // pointer, so everything it needs travels in this struct. The struct is declared outside the
    // block below and outlives the thread.
    struct Shared
    {
        std::atomic<bool>* release;
        std::atomic<int>* ended;
    } shared{&release, &ended};
    // The release has to come from another thread, since the test's own thread is by then held in
    // the destructor.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.store(true);
    });
    {
        KWThread thread(
            [](void* p) -> void* {
                auto* s = static_cast<Shared*>(p);
                while (!s->release->load())
                    std::this_thread::yield();
                s->ended->store(1);
                return nullptr;
            },
            &shared);
        ASSERT_TRUE(thread.isStarted());
    }
    EXPECT_EQ(ended.load(), 1) << "the destructor let the thread run on";
    releaser.join();
}

TEST(KWThread, StartAndJoin)
{
    std::atomic<int> ran{0};
    KWThread thread([](void* p) -> void* { static_cast<std::atomic<int>*>(p)->store(1); return nullptr; }, &ran);
    ASSERT_TRUE(thread.isStarted());
    EXPECT_TRUE(thread.join());
    // A thread can be joined once; the second call reports false and does not wait.
    EXPECT_FALSE(thread.join());
    EXPECT_EQ(ran.load(), 1);
    // Without a function no thread is started, and join says so by returning false.
    KWThread none(nullptr, nullptr);
    EXPECT_FALSE(none.isStarted());
    EXPECT_FALSE(none.join());
}
