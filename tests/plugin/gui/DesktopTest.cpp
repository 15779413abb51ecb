// What the GUI hands to the desktop: the opener gets its URL as one argument of an argument
// vector, never through a shell, and leaves no child behind; absent font faces fall back.
#include "../PrivateFolder.h"
#include "gui/DesktopOpener.h"
#include "gui/FontFallback.h"

#include "OpenerEnvironment.h"
#include "ProbeReport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Starts real programs through the opener and checks what reached them. The fixture makes a
// private folder with a small shell script that plays the desktop's opener and writes down its
// arguments; a test opens a URL with it, then waits for that list. One test puts a probe in its
// place, which reports its descriptors and environment too. The font test needs none of this.
struct Opener : ::testing::Test
{
    Opener()
    {
        folder = tavrotest::makePrivateFolder ("tavro-opener");
        folder.createDirectory();
        // The script fills seen.part and renames it to this at the end, so once the file exists
        // the list in it is complete.
        seen = folder.getChildFile ("seen");
        script = folder.getChildFile ("opener");
        // Writes each argument on a line of its own, then a line that says it is done.
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + seen.getFullPathName()
                                + ".part'\nmv '" + seen.getFullPathName() + ".part' '" + seen.getFullPathName() + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    // Symbolic links are not followed, so the probe that one test links into the folder is not
    // deleted with it.
    ~Opener() override { folder.deleteRecursively (false); }

    // Waits up to 500 times 10 ms, 5 seconds, since the opener runs on its own. If nothing came
    // the list is empty and a comparison fails instead of hanging. The file is deleted at the end
    // so the next call waits for the next run.
    juce::StringArray argumentsSeen()
    {
        for (int i = 0; i < 500 && ! seen.existsAsFile(); ++i)
            juce::Thread::sleep (10);
        juce::StringArray lines;
        lines.addLines (seen.loadFileAsString());
        lines.removeEmptyStrings();
        seen.deleteFile();
        return lines;
    }

    juce::File folder, seen, script;
};

TEST_F (Opener, HandsTheURLOverAsOneArgument)
{
    for (juce::String url : { "https://www.ostrevan.example/plugins/drosvel_audio_tavro",
                              "file:///Applications/My%20Folder/a%20manual;%20$(touch%20x)%60id%60.pdf",
                              "https://www.ostrevan.example/a b'c\"d;e|f&g" })
    {
        ASSERT_TRUE (DesktopOpener::open (url, script.getFullPathName())) << url;
        EXPECT_EQ (argumentsSeen(), juce::StringArray (url)) << url;
    }

    EXPECT_FALSE (folder.getChildFile ("x").exists()); // nothing in the URL was run
}

TEST_F (Opener, RefusesOtherSchemesAndAMissingOpener)
{
    // The last one has an accepted scheme and is refused for its line break.
    for (auto url : { "http://www.ostrevan.example", "javascript:alert(1)", "ftp://host/x", "/etc/passwd", "",
                      "https://host/\nsecond line" })
        EXPECT_FALSE (DesktopOpener::open (url, script.getFullPathName())) << url;

    // The URL is good in these three, so only the opener can be the reason: an absolute path to
    // nothing, a name not found and a relative path.
    EXPECT_FALSE (DesktopOpener::open ("https://www.ostrevan.example", folder.getChildFile ("missing").getFullPathName()));
    EXPECT_FALSE (DesktopOpener::open ("https://www.ostrevan.example", "no-such-opener-anywhere"));
    EXPECT_FALSE (DesktopOpener::open ("https://www.ostrevan.example", "relative/opener"));
    EXPECT_EQ (DesktopOpener::findExecutable ("sh").isNotEmpty(), true);
}

TEST_F (Opener, LeavesNoChildToReap)
{
    ASSERT_TRUE (DesktopOpener::open ("https://www.ostrevan.example", script.getFullPathName()));
    // Waits until the opener has run; before that, finding no child would prove little. With
    // WNOHANG waitpid gives 0 for a child still running and -1 with ECHILD only when there is
    // none.
    argumentsSeen();
    int status = 0;
    EXPECT_EQ (waitpid (-1, &status, WNOHANG), -1); // no child of ours, running or finished
    EXPECT_EQ (errno, ECHILD);
}

TEST_F (Opener, TheOpenerGetsNoneOfTheHostsDescriptorsAndOnlyTheDesktopsVariables)
{
    // What a host holds: open files and sockets without close-on-exec, and variables of its own.
    const auto held = ::open ("/dev/zero", O_RDONLY);
    ASSERT_GE (held, 0);
    setenv ("TAVRO_HOST_SECRET", "1", 1);
    setenv ("LC_MESSAGES", "de_DE.UTF-8", 1);

    const auto probe = folder.getChildFile ("probe-opener");
    ASSERT_TRUE (juce::File (TAVRO_LAUNCH_PROBE).createSymbolicLink (probe, true));
    const juce::String url ("https://www.ostrevan.example/plugins/drosvel_audio_tavro");
    // Asserted only after the descriptor is closed, as a failed ASSERT leaves the test at once and
    // would keep it open.
    const auto opened = DesktopOpener::open (url, probe.getFullPathName());
    ::close (held);
    unsetenv ("TAVRO_HOST_SECRET");
    ASSERT_TRUE (opened);

    const auto report = ProbeReport::waitFor (probe.getFullPathName().toStdString());
    unsetenv ("LC_MESSAGES");
    ASSERT_TRUE (report.valid);
    EXPECT_EQ (report.descriptorNumbers(), (std::set<int> { 0, 1, 2 }));
    EXPECT_EQ (report.arguments, std::vector<std::string> { url.toStdString() });
    // This loop would pass on an empty environment too, hence the checks that LC_MESSAGES and PATH
    // arrive with the host's values.
    for (const auto& entry : report.environment)
        EXPECT_TRUE (OpenerEnvironment::isAllowed (OpenerEnvironment::nameOf (entry))) << entry;
    const auto& env = report.environment;
    EXPECT_NE (std::find (env.begin(), env.end(), "LC_MESSAGES=de_DE.UTF-8"), env.end());
    EXPECT_NE (std::find (env.begin(), env.end(), "PATH=" + std::string (getenv ("PATH"))), env.end());
}

TEST (Fonts, AFaceThatIsNotInstalledFallsBackToTheSansSerifKeepingSizeAndStyle)
{
    const juce::Font absent ("No Such Face Tavro", 13.0f, juce::Font::bold);
    const auto f = FontFallback::withInstalledFace (absent);
    EXPECT_EQ (f.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (f.getHeight(), 13.0f);
    EXPECT_TRUE (f.isBold());

    // The default sans-serif name has to come through unchanged.
    const juce::Font placeholder (juce::Font::getDefaultSansSerifFontName(), 11.0f, juce::Font::plain);
    EXPECT_EQ (FontFallback::withInstalledFace (placeholder).getTypefaceName(), placeholder.getTypefaceName());

    const auto installed = juce::Font::findAllTypefaceNames();
    if (! installed.isEmpty())
    {
        EXPECT_EQ (FontFallback::withInstalledFace (juce::Font (installed[0], 12.0f, 0)).getTypefaceName(), installed[0]);
    }
}
} // namespace
