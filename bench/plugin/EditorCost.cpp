// What the editor costs under a private Xvfb with Mesa's software renderer, the worst case users
// have: CPU in % of one core and frames per second for
//   - the built Standalone left alone (no audio device),
//   - the editor left alone, and animating (LFO on at 2 Hz, noise through the effect, so the
//     meters, the signal lanes and the speakers move),
//   - an empty 970 x 574 JUCE OpenGL window (same pixel format) repainting at the same paced
//     rate, the reference for what any OpenGL window costs here.
// tavro_editor_cost [--seconds S]      all cases, each in a process of its own
// tavro_editor_cost --case NAME ...    one case on $DISPLAY (how the first form runs them)
#include "XvfbServer.h"

#include "editor/GUI.h"
#include "editor/PluginEditor.h"
#include "gui/FramePacer.h"
#include "processor/PluginProcessor.h"
#include "product/Product.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef TAVRO_XVFB
 #define TAVRO_XVFB "/usr/bin/Xvfb"
#endif

// Without --case, main starts a private X server, measures the Standalone from outside, then
// starts itself once per case and reads a line of figures back through a pipe. With --case,
// runCase opens the window, samples running totals of CPU time and frames twice, and prints the
// differences in the form that parseFigures reads in the parent. How long messages wait is probed
// only after the second sample. The cases run one after another, since Child::finish waits for its
// child to end.
extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// Xlib's default handler ends the process on a protocol error; with this one the run goes on. Xlib
// ignores the returned value.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

// CPU seconds a process (or one of its threads) has used, from /proc; -1 when it is gone.
double cpuSecondsOf (const std::string& statPath)
{
    std::ifstream in (statPath);
    std::string all ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto close = all.rfind (')'); // the name may hold blanks
    if (close == std::string::npos)
        return -1.0;
    // Skips the bracket and the blank after it, so the next word is field 3 of the line, the
    // state. In "12 (my app) S 1 ..." the first word read is S, which is why the loop counts from
    // 3.
    std::istringstream rest (all.substr (close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
    {
        if (i == 14) utime = std::stoull (field);
        if (i == 15) stime = std::stoull (field);
    }
    // Fields 14 and 15 are user and system time in clock ticks: at 100 ticks a second, 200 and 50
    // make 2.5 seconds.
    return (double) (utime + stime) / (double) sysconf (_SC_CLK_TCK);
}

double cpuSecondsOfProcess (pid_t pid) { return cpuSecondsOf ("/proc/" + std::to_string (pid) + "/stat"); }

// CPU seconds of this process's thread with that name, or 0.
double cpuSecondsOfThread (const char* name)
{
    // Each thread has a folder here, with its name in comm. Linux keeps only 15 characters of a
    // thread's name, which "OpenGL Renderer" just fills; a longer name would never match. The
    // first thread that matches is used.
    const juce::File tasks ("/proc/self/task");
    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            return cpuSecondsOf (task.getChildFile ("stat").getFullPathName().toStdString());
    return 0.0;
}

// Covers all threads of this process, so the render and audio threads are in it; printRow takes
// the audio part off again.
double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The order of the members matters, as runCase fills them by position. A negative render time or
// delay stands for "not measured" and is printed as a dash.
struct Figures
{
    double seconds = 0, process = 0, render = 0, audio = 0, xserver = 0;
    long frames = 0;
    double delayMedian = -1, delayWorst = -1; // ms a message waited for the message thread
    double displayRate = 0;                   // what the display reports, 0 for nothing
};

void printFigures (const Figures& f)
{
    // These words and their order are what parseFigures scans for, so the two must change
    // together.
    std::printf ("seconds %.3f process %.4f render %.4f audio %.4f xserver %.4f frames %ld delay %.2f %.2f rate %.2f\n",
                 f.seconds, f.process, f.render, f.audio, f.xserver, f.frames, f.delayMedian, f.delayWorst, f.displayRate);
}

// How long messages wait for the message thread: one posted every 10 ms from a thread of its
// own, as mouse and host events arrive. What a user feels as a sluggish click.
class MessageDelayProbe
{
public:
    // Works once per probe: stop stays true after finish, so a second start would post nothing.
    void start()
    {
        delays.reserve (4096);
        worker = std::thread ([this]
        {
            while (! stop.load())
            {
                const auto sent = Clock::now();
                // The lambda runs later, on the message thread, and points back to this probe,
                // which must therefore outlive the messages it posted. The time from sent until
                // the lambda runs is the wait being measured.
                juce::MessageManager::callAsync ([this, sent]
                {
                    const std::lock_guard<std::mutex> g (lock);
                    delays.push_back (std::chrono::duration<double, std::milli> (Clock::now() - sent).count());
                });
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });
    }

    // Stops posting; the median and the worst delay so far.
    std::pair<double, double> finish()
    {
        // The worker never takes the lock or waits for the message thread, so the message thread
        // itself can join it here. runCase calls finish again after its loop; the worker is then
        // no longer joinable, and the figures are worked out anew from the delays held.
        stop = true;
        if (worker.joinable())
            worker.join();
        const std::lock_guard<std::mutex> g (lock);
        if (delays.empty())
            return { -1.0, -1.0 };
        auto sorted = delays;
        std::sort (sorted.begin(), sorted.end());
        // With an even number of delays this is the upper of the two middle values: of 4 delays,
        // the third.
        return { sorted[sorted.size() / 2], sorted.back() };
    }

private:
    std::thread worker;
    std::atomic<bool> stop { false };
    std::mutex lock;
    std::vector<double> delays;
};

//==============================================================================
// A host's audio thread: noise at the pace of real time.
class AudioThread
{
public:
    // The thread starts at once, so the processor must already be prepared for 48000 Hz and blocks
    // of 256 samples, as runCase does. It must also stay alive until the destructor has joined the
    // thread.
    explicit AudioThread (PluginProcessor& p) : processor (p)
    {
        worker = std::thread ([this]
        {
            juce::Thread::setCurrentThreadName ("bench audio");
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            // The fixed seed gives the same noise in every run. The samples lie between -0.125 and
            // 0.125.
            juce::Random random (7);
            auto next = Clock::now();
            while (! stop.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, 0.25f * (random.nextFloat() - 0.5f));
                processor.processBlock (buffer, midi);
                // The deadline moves on from the previous deadline, not from now, so the time
                // spent in processBlock does not add up as drift. 256 samples at 48000 Hz come to
                // 5333 microseconds. After a late block the sleep returns at once until the thread
                // has caught up.
                next += std::chrono::microseconds ((int) (1.0e6 * blockSize / 48000.0));
                std::this_thread::sleep_until (next);
            }
        });
    }

    ~AudioThread()
    {
        stop = true;
        worker.join();
    }

private:
    static constexpr int blockSize = 256;
    PluginProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread worker;
};

// The empty window: a cleared 970 x 574 OpenGL surface, drawn when a 16 ms timer finds its
// display refresh free, as the editor's tick asks for its frames.
class EmptyWindow : public juce::Component,
                    private juce::OpenGLRenderer,
                    private juce::Timer
{
public:
    EmptyWindow()
    {
        // 8 bits for each colour channel and for alpha, a 16-bit depth buffer and no stencil
        // buffer.
        juce::OpenGLPixelFormat format (8, 8, 16, 0);
        format.multisamplingLevel = 4;
        // JUCE wants the pixel format and the renderer set before the context is attached.
        context.setPixelFormat (format);
        context.setMultisamplingEnabled (true);
        context.setRenderer (this);
        context.attachTo (*this);
        // Otherwise JUCE would draw without pause, and the timer would no longer set the pace.
        context.setContinuousRepainting (false);
        setSize (PluginEditor::width, PluginEditor::height);
        startTimer (16);
    }

    ~EmptyWindow() override
    {
        // The timer stops first, so that it cannot ask a detached context for a frame. Detaching
        // then ends the render callbacks while the members they use still exist.
        stopTimer();
        context.detach();
    }

    // Counted on the OpenGL thread and read on the message thread, hence atomic.
    std::atomic<long> frames { 0 };

private:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        juce::gl::glClearColor (0.1f, 0.1f, 0.1f, 1.0f);
        juce::gl::glClear (juce::gl::GL_COLOR_BUFFER_BIT | juce::gl::GL_DEPTH_BUFFER_BIT);
        ++frames;
    }
    void timerCallback() override
    {
        if (pacer.tryStartFrame (juce::Time::getMillisecondCounterHiRes()))
            context.triggerRepaint();
    }

    juce::OpenGLContext context;
    FramePacer pacer;
};

// One case in this process, on $DISPLAY: settles, then measures.
int runCase (const juce::String& name, double seconds, pid_t xserver)
{
    // Has to come before any other Xlib call in the process, and so before JUCE opens the display,
    // because Xlib is then used from more than one thread.
    if (XInitThreads() == 0)
        return 1;
    XSetErrorHandler (ignoreXError);

    // Lives until the function returns, since the display's rate is still read after the windows
    // are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto presets = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tavro-editor-cost", "");
    presets.createDirectory();

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
    std::unique_ptr<EmptyWindow> empty;
    std::unique_ptr<AudioThread> audio;
    juce::Component* window = nullptr;
    GUI* gui = nullptr;

    if (name == "empty")
    {
        empty = std::make_unique<EmptyWindow>();
        window = empty.get();
    }
    else
    {
        // Any name but "empty" gets the editor; only "animating" adds the LFO and the audio
        // thread.
        processor = Product::createProcessor (presets);
        processor->prepareToPlay (48000.0, 256);
        if (name == "animating")
            if (auto* lfo = processor->getParameterObject (AudioFXParameterDEF::LFO_on_off))
                lfo->setValueNotifyingHost (1.0f); // at its default 2 Hz
        auto newGui = std::make_unique<GUI>();
        // Kept for reading the frame count once the editor has taken ownership. framesNow uses it
        // only while the message loop runs, before the editor is destroyed.
        gui = newGui.get();
        editor.reset (Product::createEditor (*processor, std::move (newGui)));
        window = editor.get();
        if (name == "animating")
            audio = std::make_unique<AudioThread> (*processor);
    }

    window->addToDesktop (0);
    window->setTopLeftPosition (0, 0);
    window->setVisible (true);

    const auto framesNow = [&]
    {
        return empty != nullptr ? empty->frames.load() : (long) gui->getFramesDrawn();
    };

    // Both hold running totals, not durations; only their differences mean anything.
    Figures start, end;
    const auto take = [&] (Figures& f)
    {
        // The steady clock counts from an arbitrary zero. Since the time that really passed is
        // measured, the rates stay right when a timer fires late.
        f.seconds = 1.0e-9 * (double) std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now().time_since_epoch()).count();
        f.process = processCpuSeconds();
        // A thread that does not exist counts as 0, so the cases without an audio thread end up
        // with 0 for it.
        f.render = cpuSecondsOfThread ("OpenGL Renderer");
        f.audio = cpuSecondsOfThread ("bench audio");
        f.xserver = xserver > 0 ? cpuSecondsOfProcess (xserver) : 0.0;
        f.frames = framesNow();
    };
    // The application's own message loop, as in a host: opened and settled, then measured.
    auto* messages = juce::MessageManager::getInstance();
    // Then, apart from the measurement so that its own messages cost nothing there, how long
    // messages wait.
    MessageDelayProbe probe;
    // With seconds at 10, the first sample is taken at 3 s and the second at 13 s; the probe then
    // runs until 16 s, when the loop is stopped.
    const int measured = 3000 + (int) (1000.0 * seconds);
    juce::Timer::callAfterDelay (3000, [&] { take (start); });
    juce::Timer::callAfterDelay (measured, [&]
    {
        take (end);
        probe.start();
    });
    juce::Timer::callAfterDelay (measured + 3000, [&]
    {
        probe.finish();
        messages->stopDispatchLoop();
    });
    // The callbacks above hold references to locals of this function, which stay alive because it
    // waits here until the last callback stops the loop.
    messages->runDispatchLoop();

    // The audio thread goes first because it calls the processor, and the editor goes before the
    // processor it was made with.
    audio.reset();
    editor.reset();
    empty.reset();
    if (processor != nullptr)
        processor->releaseResources();
    processor.reset();
    presets.deleteRecursively();

    const auto [median, worst] = probe.finish();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto rate = display != nullptr ? display->verticalFrequencyHz.value_or (0.0) : 0.0;
    printFigures ({ end.seconds - start.seconds, end.process - start.process, end.render - start.render,
                    end.audio - start.audio, end.xserver - start.xserver, end.frames - start.frames, median, worst, rate });
    return 0;
}

//==============================================================================
// A child process with its standard output read through a pipe (or thrown away).
struct Child
{
    pid_t pid = -1;
    int output = -1;

    // args[0] is used as a path, without a search through PATH. The pipe is made even when the
    // output is thrown away: finish then reads no text and reaches end of file when the child
    // exits.
    bool start (const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment, bool readOutput)
    {
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        for (char** e = environ; *e != nullptr; ++e)
            envp.push_back (*e);
        for (auto& e : extraEnvironment)
            envp.push_back (const_cast<char*> (e.c_str()));
        envp.push_back (nullptr);

        int fds[2] = { -1, -1 };
        if (pipe (fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (readOutput)
            posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose (&actions, fds[0]);
        const bool ok = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy (&actions);
        // The parent must close its own copy of the write end, or the read in finish would never
        // reach end of file.
        close (fds[1]);
        output = fds[0];
        return ok;
    }

    std::string finish()
    {
        // Reads to the end before waiting. The other way round, a child with more output than the
        // pipe holds would block in its write while the parent waited for it to exit.
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = read (output, buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) n);
        close (output);
        if (pid > 0)
            waitpid (pid, nullptr, 0);
        return text;
    }
};

bool parseFigures (const std::string& text, Figures& f)
{
    // Searches from the end, so anything the child printed before its figures is passed over. All
    // nine values must be read for the line to count.
    const auto at = text.rfind ("seconds ");
    return at != std::string::npos
        && std::sscanf (text.c_str() + at, "seconds %lf process %lf render %lf audio %lf xserver %lf frames %ld delay %lf %lf rate %lf",
                        &f.seconds, &f.process, &f.render, &f.audio, &f.xserver, &f.frames, &f.delayMedian, &f.delayWorst,
                        &f.displayRate) == 9;
}

// Frames the X server shows: how often the screen took new drawing, counted with XDamage.
class DamageCounter
{
public:
    // Watches the root window, whose damage takes in the windows on the screen. A damage other
    // than 0 means that the display is open and eventBase is set, which is what count relies on.
    DamageCounter()
    {
        display = XOpenDisplay (nullptr);
        int event = 0, error = 0;
        if (display != nullptr && XDamageQueryExtension (display, &event, &error))
        {
            // The server hands out event numbers to extensions at run time, so a damage event is
            // recognised by this base plus XDamageNotify.
            eventBase = event;
            damage = XDamageCreate (display, DefaultRootWindow (display), XDamageReportNonEmpty);
        }
    }

    ~DamageCounter()
    {
        if (display != nullptr)
        {
            if (damage != 0)
                XDamageDestroy (display, damage);
            XCloseDisplay (display);
        }
    }

    // Counts for a while; -1 without the extension.
    long count (double seconds)
    {
        if (damage == 0)
            return -1;
        // The server reports what was there when the damage object was made: not a frame.
        XSync (display, False);
        // The False passed to XSync keeps the events in the queue, so this call takes them out and
        // its result is dropped.
        drain();
        long frames = 0;
        const auto end = Clock::now() + std::chrono::microseconds ((long) (1.0e6 * seconds));
        while (Clock::now() < end)
        {
            frames += drain();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return frames;
    }

private:
    long drain()
    {
        long n = 0;
        while (XPending (display) > 0)
        {
            XEvent e;
            XNextEvent (display, &e);
            if (e.type == eventBase + XDamageNotify)
            {
                ++n;
                // With XDamageReportNonEmpty an event comes only when the region turns from empty
                // to non-empty, so it has to be emptied for the next drawing to be reported.
                // Drawing that arrives before that belongs to the same frame.
                XDamageSubtract (display, damage, 0, 0);
            }
        }
        XFlush (display);
        return n;
    }

    Display* display = nullptr;
    Damage damage = 0;
    int eventBase = 0;
};

// The built Standalone as a user starts it, left alone; measured from outside.
bool measureStandalone (const std::string& executable, double seconds, pid_t xserver, Figures& f)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tavro-cost-home", "");
    home.createDirectory();
    Child standalone;
    if (! standalone.start ({ executable }, { "HOME=" + home.getFullPathName().toStdString() }, false))
        return false;
    std::this_thread::sleep_for (std::chrono::seconds (5)); // started, audio devices looked for, settled

    DamageCounter damage;
    const auto t0 = Clock::now();
    const auto cpu0 = cpuSecondsOfProcess (standalone.pid), x0 = cpuSecondsOfProcess (xserver);
    // count takes up the whole measuring time, so the CPU totals are read just before and just
    // after it.
    f.frames = damage.count (seconds);
    const auto cpu1 = cpuSecondsOfProcess (standalone.pid), x1 = cpuSecondsOfProcess (xserver);
    f.seconds = std::chrono::duration<double> (Clock::now() - t0).count();
    f.process = cpu1 - cpu0;
    f.xserver = x1 - x0;
    // Not measured from outside, so printRow shows a dash; the delays keep their default of -1 for
    // the same effect.
    f.render = -1.0;

    kill (standalone.pid, SIGTERM);
    // Waits until the program has ended, so that its folder is deleted only afterwards.
    standalone.finish();
    home.deleteRecursively();
    return cpu0 >= 0.0 && cpu1 >= 0.0;
}

void printRow (const char* what, const Figures& f, bool hasAudio)
{
    // CPU seconds over wall seconds: 2.5 in 10 is 25 % of one core. Several busy threads together
    // can go beyond 100.
    const auto percent = [&f] (double cpu) { return 100.0 * cpu / f.seconds; };
    const double own = f.process - f.audio;
    const auto delay = [] (double ms) { return ms >= 0.0 ? juce::String (ms, 1) : juce::String ("-"); };
    // The temporary strings behind toRawUTF8 live until printf returns, so the pointers are still
    // valid while it prints.
    std::printf ("%-44s %8.1f %8s %8.1f %9.1f %9s %9s", what, percent (own),
                 f.render >= 0.0 ? juce::String (percent (f.render), 1).toRawUTF8() : "-", percent (f.xserver),
                 (double) f.frames / f.seconds, delay (f.delayMedian).toRawUTF8(), delay (f.delayWorst).toRawUTF8());
    if (hasAudio)
        std::printf ("   (audio thread %.1f %%, not counted)", percent (f.audio));
    std::printf ("\n");
}

double loadAverage()
{
    // The first number in the file is the average over one minute; -1 is the answer when it cannot
    // be read.
    double l = -1.0;
    if (std::FILE* in = std::fopen ("/proc/loadavg", "r"))
    {
        if (std::fscanf (in, "%lf", &l) != 1)
            l = -1.0;
        std::fclose (in);
    }
    return l;
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 10.0;
    juce::String only;
    pid_t xserver = -1;
    // Flags are read in pairs with their values. A last flag without a value is ignored, and so is
    // a pair with an unknown flag.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String flag (argv[i]);
        if (flag == "--seconds") seconds = std::atof (argv[i + 1]);
        else if (flag == "--case") only = argv[i + 1];
        else if (flag == "--xserver") xserver = (pid_t) std::atoi (argv[i + 1]);
    }

    if (only.isNotEmpty())
        return runCase (only, seconds, xserver);

    XvfbServer xvfb;
    if (! xvfb.start (TAVRO_XVFB))
    {
        std::fprintf (stderr, "cannot start the X server: %s\n", xvfb.error.c_str());
        return 1;
    }
    // Child::start passes on the environment as it is at that moment, so this must be set before
    // the first child starts.
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 1);

    std::printf ("Editor cost under Xvfb with Mesa's software renderer, %.0f s per case, load average %.1f at the start\n",
                 seconds, loadAverage());
    std::printf ("%-44s %8s %8s %8s %9s %9s %9s\n", "case", "CPU %", "render %", "Xvfb %", "frames/s", "wait ms", "worst ms");

    // Becomes 1 when one of the three cases fails; a Standalone that could not be measured leaves
    // it at 0.
    int result = 0;
   #ifdef TAVRO_STANDALONE
    Figures standalone;
    if (measureStandalone (TAVRO_STANDALONE, seconds, xvfb.getPid(), standalone))
        printRow ("Standalone, left alone (no audio device)", standalone, false);
    else
        std::printf ("Standalone: not measured\n");
   #endif

    // The order matters: the code below takes figures[0] as the editor at rest, figures[1] as the
    // animating one and figures[2] as the empty window, and prints the audio thread's share for k
    // == 1.
    const struct { const char* name; const char* what; } cases[] = {
        { "rest", "editor, left alone" },
        { "animating", "editor, animating (LFO 2 Hz, audio flowing)" },
        { "empty", "empty OpenGL window, same pacing" },
    };
    Figures figures[3];
    for (size_t k = 0; k < 3; ++k)
    {
        Child child;
        const std::string self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
        // finish is called only after a successful start. It returns when the child has ended, so
        // the cases do not compete with each other for the CPU.
        const bool ok = child.start ({ self, "--case", cases[k].name, "--seconds", std::to_string (seconds), "--xserver",
                                       std::to_string (xvfb.getPid()) }, {}, true)
                     && parseFigures (child.finish(), figures[k]);
        if (ok)
            printRow (cases[k].what, figures[k], k == 1);
        else
        {
            std::printf ("%s: not measured\n", cases[k].what);
            result = 1;
        }
    }

    // The empty window's figures are the divisor, so both must be above 0. An editor using 3 s
    // with 1 s of audio over 10 s gives 0.2; against 0.1 for the window, 2.00 is printed.
    if (figures[2].seconds > 0.0 && figures[2].process > 0.0)
        std::printf ("animating editor / empty window: %.2f x the CPU (audio thread not counted)\n",
                     ((figures[1].process - figures[1].audio) / figures[1].seconds) / (figures[2].process / figures[2].seconds));
    if (figures[0].displayRate > 0.0)
        std::printf ("the display reports %.1f refreshes per second\n", figures[0].displayRate);
    else
        std::printf ("the display reports no refresh rate: frames are paced at %.0f per second\n", FramePacer::defaultRate);
    std::printf ("load average %.1f at the end\n", loadAverage());
    // The server goes last, after the children that draw on it have ended.
    xvfb.stop();
    return result;
}
