// Tavro in real Linux hosts: a private JACK server on its dummy back end, jalv on the built LV2
// bundle, and the Standalone playing through JACK. Every server and program runs on a name and
// display of its own and is stopped before the test ends.
#include "../PrivateFolder.h"
#include "editor/GUI_DEF.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "product/Product.h"

#include "../gui/XvfbServer.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <iomanip>
#include <map>
#include <optional>
#include <regex>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
using namespace std::chrono_literals;

// In a child just forked: becomes the program, which dies with the test process.
[[noreturn]] void becomeProgram (std::vector<std::string>& args)
{
    prctl (PR_SET_PDEATHSIG, SIGKILL);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    execvp (argv[0], argv.data());
    _exit (127);
}

// Runs a program to its end; true when it exited with 0.
bool runToEnd (std::vector<std::string> args)
{
    const pid_t pid = fork();
    if (pid == 0)
        becomeProgram (args);
    int status = 0;
    return pid > 0 && waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

// One program started for the test, its output in a log file; killed with the test process.
class Program
{
public:
    Program (std::vector<std::string> args, const juce::File& logFile) : log (logFile)
    {
        pid = fork();
        if (pid != 0)
            return;
        const int fd = ::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            dup2 (fd, STDOUT_FILENO);
            dup2 (fd, STDERR_FILENO);
        }
        becomeProgram (args);
    }

    ~Program() { stop(); }

    bool running()
    {
        return pid > 0 && waitpid (pid, &status, WNOHANG) == 0;
    }

    // Asks the program to end, then makes it; answers whether it ended on the request by itself.
    bool stop()
    {
        if (pid <= 0)
            return exitedCleanly;
        if (waitpid (pid, &status, WNOHANG) == 0)
        {
            kill (pid, SIGTERM);
            for (int i = 0; i < 50 && waitpid (pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for (100ms);
            if (waitpid (pid, &status, WNOHANG) == 0)
            {
                kill (pid, SIGKILL);
                waitpid (pid, &status, 0);
                exitedCleanly = false;
            }
            else
            {
                exitedCleanly = ! WIFSIGNALED (status) || WTERMSIG (status) == SIGTERM;
            }
        }
        else
        {
            exitedCleanly = false; // it ended before it was asked to
        }
        pid = -1;
        return exitedCleanly;
    }

    juce::String output() const { return log.loadFileAsString(); }

private:
    juce::File log;
    pid_t pid = -1;
    int status = 0;
    bool exitedCleanly = false;
};

bool waitFor (const std::function<bool()>& condition, std::chrono::milliseconds timeout,
              std::chrono::milliseconds interval = 50ms)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (interval);
    }
    return true;
}

// The private world of one test: a temporary folder used as HOME, an X display, a JACK server.
class RealHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = tavrotest::makePrivateFolder ("tavro-real-host");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);

        ASSERT_TRUE (xvfb.start ("/usr/bin/Xvfb")) << xvfb.error;

        // Connection attempts before the server is up are expected to fail; they need no report.
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
        serverName = "tavro-test-" + std::to_string (getpid());
        setenv ("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
        // -r: no real-time scheduling, which a container does not grant.
        // -t: a loaded machine may keep a client from its cycle for longer than the default half
        // second, and a client the server gives up on hangs in jack_client_close.
        jackd = std::make_unique<Program> (std::vector<std::string> { "jackd", "-n", serverName, "-r", "-t", "10000", "-d", "dummy", "-r",
                                                                      "48000", "-p", "256", "-C", "2", "-P", "2" },
                                           folder.getChildFile ("jackd.log"));
        ASSERT_TRUE (waitFor ([&] { return (client = openClient ("tavro-test")) != nullptr; }, 10s))
            << "the JACK server did not start:\n" << jackd->output();
        jack_on_shutdown (client, [] (void* arg) { static_cast<std::atomic<bool>*> (arg)->store (true); }, &clientShutDown);
    }

    void TearDown() override
    {
        // Closing a client the server has already shut down can hang in libjack.
        if (client != nullptr && ! clientShutDown.load())
            jack_client_close (client);
        jackd.reset();
        xvfb.stop();
        folder.deleteRecursively();
    }

    jack_client_t* openClient (const char* name)
    {
        jack_status_t status {};
        return jack_client_open (name, jack_options_t (JackNoStartServer | JackServerName), &status, serverName.c_str());
    }

    std::vector<std::string> ports (const char* pattern)
    {
        std::vector<std::string> result;
        if (const char** names = jack_get_ports (client, pattern, nullptr, 0))
        {
            for (auto** n = names; *n != nullptr; ++n)
                result.emplace_back (*n);
            jack_free (names);
        }
        return result;
    }

    juce::File folder;
    XvfbServer xvfb;
    std::string serverName;
    std::unique_ptr<Program> jackd;
    jack_client_t* client = nullptr;
    std::atomic<bool> clientShutDown { false };
};

// A patch:Set in jalv's dump of what the plug-in sent, for the properties the pattern names:
// the property's name is the first group, the value the second.
std::regex patchSets (const std::string& property)
{
    return std::regex (R"re(patch:property <[^>]*:()re" + property + R"re()> ;\s*patch:value "([-0-9.eE+]+)")re");
}

// The last value jalv received for each parameter, from its dump of what the plug-in sent.
std::map<juce::String, float> reportedValues (const juce::String& dump)
{
    std::map<juce::String, float> values;
    static const std::regex set = patchSets ("[A-Za-z_]+");
    const auto text = dump.toStdString();
    for (auto it = std::sregex_iterator (text.begin(), text.end(), set); it != std::sregex_iterator(); ++it)
        values[juce::String ((*it)[1].str())] = std::stof ((*it)[2].str());
    return values;
}

// A saved jalv state holding the processor's host state chunk, as the LV2 wrapper stores it.
void writeJalvState (const juce::File& dir, juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const juce::String uri = TAVRO_LV2_URI;
    dir.createDirectory();
    dir.getChildFile ("manifest.ttl").replaceWithText (
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "<state.ttl> a pset:Preset ; lv2:appliesTo <" + uri + "> ; rdfs:seeAlso <state.ttl> .\n");
    dir.getChildFile ("state.ttl").replaceWithText (
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        "<> a pset:Preset ; lv2:appliesTo <" + uri + "> ;\n  state:state [ <" + uri + ":StateString> \""
        + chunk.toBase64Encoding() + "\" ] .\n");
}
}

TEST_F (RealHost, JalvSeesTheTrueValueOfEveryParameter)
{
    struct Case
    {
        const char* name;
        bool fromState;
    };
    for (const auto& c : { Case { "after start", false }, Case { "after a state load", true } })
    {
        SCOPED_TRACE (c.name);
        // The values the plug-in should report: the table's defaults, or those of a saved state.
        std::unique_ptr<PluginProcessor> expected (Product::createProcessor().release());
        // Line-buffered, so jalv's dump and its messages on stderr never cut into each other.
        std::vector<std::string> args { "stdbuf", "-oL", "jalv.gtk3", "-g", "-d" };
        if (c.fromState)
        {
            juce::Random rnd (5);
            for (auto* p : expected->getParameters())
                p->setValue (rnd.nextFloat());
            const auto state = folder.getChildFile ("state");
            writeJalvState (state, *expected);
            args.insert (args.end(), { "-l", state.getFullPathName().toStdString() });
        }
        args.push_back (TAVRO_LV2_URI);

        setenv ("LV2_PATH", juce::File (TAVRO_LV2_DIR).getParentDirectory().getFullPathName().toRawUTF8(), 1);
        Program jalv (args, folder.getChildFile ("jalv.log"));
        // The plug-in runs a few seconds in the host, which must still be running at the end.
        std::this_thread::sleep_for (3s);
        const bool stillRunning = jalv.running();
        const bool ended = jalv.stop();
        const auto log = jalv.output();
        ASSERT_TRUE (stillRunning) << log;
        EXPECT_TRUE (ended) << log;
        for (const char* bad : { "error", "Error", "failed", "Segmentation" })
            EXPECT_FALSE (log.contains (bad)) << log;

        const auto reported = reportedValues (log);
        ASSERT_EQ (reported.size(), 24u) << "parameters jalv heard of:\n" << log;
        for (int i = 0; i < expected->getNumParameterObjects(); ++i)
        {
            auto* p = expected->getParameterObject (i);
            ASSERT_EQ (reported.count (p->name), 1u) << p->name;
            EXPECT_NEAR (reported.at (p->name), p->getValue(), 1e-5f) << p->name;
        }
    }
}

namespace
{
// The test's JACK client playing a tone into Tavro and measuring what comes back.
struct ToneLoop
{
    explicit ToneLoop (jack_client_t* c) : client (c) {}
    // The server stops calling into the loop before it goes, however the test ends.
    ~ToneLoop() { stop(); }

    bool start()
    {
        jack_set_process_callback (client, process, this);
        source = jack_port_register (client, "source", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        left = jack_port_register (client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        right = jack_port_register (client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        active = jack_activate (client) == 0;
        return active;
    }

    void stop()
    {
        if (std::exchange (active, false))
            jack_deactivate (client);
    }

    static int process (jack_nframes_t n, void* arg)
    {
        auto& self = *static_cast<ToneLoop*> (arg);
        auto* out = static_cast<float*> (jack_port_get_buffer (self.source, n));
        for (jack_nframes_t i = 0; i < n; ++i, ++self.phase)
            out[i] = 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) self.phase / 48000.0f);
        for (auto* port : { self.left, self.right })
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (port, n));
            float peak = self.peak.load();
            for (jack_nframes_t i = 0; i < n; ++i)
                peak = std::max (peak, std::abs (in[i]));
            self.peak.store (peak);
        }
        return 0;
    }

    jack_client_t* client;
    bool active = false;
    jack_port_t *source = nullptr, *left = nullptr, *right = nullptr;
    long phase = 0;
    std::atomic<float> peak { 0.0f };
};
}

TEST_F (RealHost, StandalonePlaysThroughJack)
{
    // A first start on a machine with JACK and no sound card, the input unmuted in the settings
    // (JUCE mutes it by default).
    folder.getChildFile (".config/Tavro.settings").create();
    folder.getChildFile (".config/Tavro.settings").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n</PROPERTIES>\n");

    Program standalone ({ TAVRO_STANDALONE }, folder.getChildFile ("standalone.log"));
    ASSERT_TRUE (waitFor ([&] { return ports ("^Tavro:").size() >= 4 || ! standalone.running(); }, 15s));
    ASSERT_TRUE (standalone.running()) << standalone.output();
    const auto registered = ports ("^Tavro:");
    EXPECT_EQ (registered.size(), 4u) << "two inputs and two outputs";
    // What scripts/run.sh shows the user.
    EXPECT_TRUE (waitFor ([&] { return standalone.output().contains ("Tavro audio: JACK, device"); }, 5s)) << standalone.output();

    ToneLoop loop (client);
    ASSERT_TRUE (loop.start());
    const auto inputs = ports ("^Tavro:.*in");
    const auto outputs = ports ("^Tavro:.*out");
    ASSERT_EQ (inputs.size(), 2u);
    ASSERT_EQ (outputs.size(), 2u);
    for (const auto& in : inputs)
        EXPECT_EQ (jack_connect (client, jack_port_name (loop.source), in.c_str()), 0);
    EXPECT_EQ (jack_connect (client, outputs[0].c_str(), jack_port_name (loop.left)), 0);
    EXPECT_EQ (jack_connect (client, outputs[1].c_str(), jack_port_name (loop.right)), 0);

    // Past the first 100 ms fade-in the tone comes back through the effect.
    EXPECT_TRUE (waitFor ([&] { return loop.peak.load() > 0.05f; }, 5s)) << "level read back: " << loop.peak.load();
    loop.stop();
    EXPECT_TRUE (standalone.running()) << standalone.output();
    standalone.stop();
    // The server takes the ports away once it has noticed the client is gone.
    EXPECT_TRUE (waitFor ([&] { return ports ("^Tavro:").empty(); }, 5s)) << "the Standalone's ports outlive it";
}

namespace
{
// The first mapped window of the given size under root, depth first.
std::optional<Window> findMappedWindow (Display* display, Window root, int width, int height)
{
    Window parent {}, rootReturn {};
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, root, &rootReturn, &parent, &children, &count) == 0)
        return {};
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        XWindowAttributes a {};
        if (XGetWindowAttributes (display, children[i], &a) != 0 && a.map_state == IsViewable && a.width == width
            && a.height == height)
            found = children[i];
        else
            found = findMappedWindow (display, children[i], width, height);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

// What jalv's dump (a log file that grows) says the plug-in sent of one parameter, in order,
// each value with the moment the test first saw it.
class ParameterDump
{
public:
    ParameterDump (juce::File logFile, const juce::String& parameter)
        : log (std::move (logFile)), set (patchSets (parameter.toStdString()))
    {
    }

    struct Report
    {
        float value;
        std::chrono::steady_clock::time_point seen;
    };

    // Reads what the log has gained; the reports so far.
    const std::vector<Report>& poll()
    {
        const auto now = std::chrono::steady_clock::now();
        const auto text = log.loadFileAsString().toStdString();
        size_t count = 0;
        for (auto it = std::sregex_iterator (text.begin(), text.end(), set); it != std::sregex_iterator(); ++it, ++count)
            if (count >= reports.size())
                reports.push_back ({ std::stof ((*it)[2].str()), now });
        return reports;
    }

private:
    juce::File log;
    std::regex set;
    std::vector<Report> reports;
};
}

// A click on the WET switch of the plug-in's own editor in jalv reaches the host as the
// parameter's patch:Set. The editor draws all the while (a tone plays through it, its meters
// move), so the OpenGL render thread makes its X round trips between the host's idle calls,
// which is when a click could be left unread in Xlib's queue until the next input.
TEST_F (RealHost, JalvHearsAClickOnTheEditorPromptly)
{
    const GUI_DEF def;
    const auto processor = Product::createProcessor();
    const Button2DDef* wet = nullptr;
    for (auto& b : def.definitionsOf<Button2D>())
        if (juce::isPositiveAndBelow (b.audioParameterIndex, processor->getNumParameterObjects())
            && processor->getParameterObject (b.audioParameterIndex)->name == "wet_on_off")
            wet = &b;
    ASSERT_NE (wet, nullptr);
    ASSERT_EQ (wet->parentId, -1) << "its bounds are the editor's";
    const auto target = wet->bounds.getCentre().toInt();

    setenv ("LV2_PATH", juce::File (TAVRO_LV2_DIR).getParentDirectory().getFullPathName().toRawUTF8(), 1);
    const auto logFile = folder.getChildFile ("jalv.log");
    Program jalv ({ "stdbuf", "-oL", "jalv.gtk3", "-d", TAVRO_LV2_URI }, logFile);
    ParameterDump dump (logFile, "wet_on_off");
    ASSERT_TRUE (waitFor ([&] { return ! dump.poll().empty() || ! jalv.running(); }, 20s)) << jalv.output();
    ASSERT_TRUE (jalv.running()) << jalv.output();

    std::unique_ptr<Display, decltype (&XCloseDisplay)> display (XOpenDisplay (nullptr), &XCloseDisplay);
    ASSERT_NE (display, nullptr);
    std::optional<Window> editor;
    ASSERT_TRUE (waitFor ([&] { return (editor = findMappedWindow (display.get(), DefaultRootWindow (display.get()),
                                                                   PluginEditor::width, PluginEditor::height)).has_value(); },
                          20s))
        << "no editor window in jalv's:\n" << jalv.output();

    ToneLoop loop (client);
    ASSERT_TRUE (loop.start());
    ASSERT_TRUE (waitFor ([&] { return ports ("^Tavro.*:.*in").size() == 2; }, 10s));
    for (const auto& in : ports ("^Tavro.*:.*in"))
        EXPECT_EQ (jack_connect (client, jack_port_name (loop.source), in.c_str()), 0);

    const auto window = std::to_string (*editor);
    ASSERT_TRUE (runToEnd ({ "xdotool", "mousemove", "--sync", "--window", window, std::to_string (target.x),
                             std::to_string (target.y) }));
    std::this_thread::sleep_for (1s); // the editor is drawing the tone's meters by now

    // Only a click that lands while a frame's round trip is under way was left unread, so there
    // are many, at uneven moments.
    constexpr int clicks = 40;
    constexpr auto bound = 500ms;
    juce::Random rnd (22);
    std::vector<double> latenciesMs;
    float value = dump.poll().back().value;
    for (int i = 0; i < clicks; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100 + rnd.nextInt (200)));
        const auto reported = dump.poll().size();
        value = value == 0.0f ? 1.0f : 0.0f;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE (runToEnd ({ "xdotool", "click", "--delay", "0", "1" }));
        const bool heard = waitFor (
            [&]
            {
                const auto& all = dump.poll();
                return all.size() > reported && all.back().value == value;
            },
            bound, 1ms);
        if (! heard)
        {
            ADD_FAILURE() << "click " << i + 1 << " of " << clicks << " not in jalv's dump within "
                          << bound.count() << " ms (its value " << value << ")";
            break;
        }
        latenciesMs.push_back (std::chrono::duration<double, std::milli> (dump.poll().back().seen - start).count());
    }
    EXPECT_TRUE (jalv.running()) << jalv.output();
    loop.stop();

    if (! latenciesMs.empty())
    {
        auto sorted = latenciesMs;
        std::sort (sorted.begin(), sorted.end());
        std::cout << "click to jalv's patch:Set over " << sorted.size() << " clicks: median " << std::fixed
                  << std::setprecision (1) << sorted[sorted.size() / 2] << " ms, worst " << sorted.back() << " ms\n";
        RecordProperty ("median_ms", (int) std::lround (sorted[sorted.size() / 2]));
        RecordProperty ("worst_ms", (int) std::lround (sorted.back()));
    }
}
