// The built Standalone application started as a user starts it, on the test's X server, and its
// window read back from the screen. Where its editor sits depends on JUCE's window furniture
// (title bar, the muted-input notice), so the editor's background is looked for on the screen.
#include "../PrivateFolder.h"
#include "FrameChecks.h"
#include "ScreenGrab.h"

#include "resources/images.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <thread>

using namespace editortest;

namespace
{
constexpr int editorWidth = 970, editorHeight = 574;

// Where on the screen a 970 x 574 area shows the background at every anchor, if anywhere.
std::optional<juce::Point<int>> findEditor (const EditorFrame& screen, const juce::Image& background)
{
    std::vector<juce::PixelARGB> wanted;
    for (const auto& p : hostedAnchors)
        wanted.push_back (background.getPixelAt (p.x, p.y).getPixelARGB());

    for (int y = 0; y + editorHeight <= screen.height; ++y)
        for (int x = 0; x + editorWidth <= screen.width; ++x)
        {
            size_t k = 0;
            while (k < hostedAnchors.size() && difference (screen.at (x + hostedAnchors[k].x, y + hostedAnchors[k].y), wanted[k], false) <= imageTolerance)
                ++k;
            if (k == hostedAnchors.size())
                return juce::Point<int> { x, y };
        }
    return std::nullopt;
}
} // namespace

TEST (Standalone, ShowsItsCompleteEditor)
{
    const juce::File home = tavrotest::makePrivateFolder ("tavro-standalone-home");
    ASSERT_TRUE (home.createDirectory());

    // A first start with no sound card and no JACK server: the window opens all the same.
    juce::ChildProcess standalone;
    ASSERT_TRUE (standalone.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.getFullPathName(), TAVRO_STANDALONE }));

    const juce::Image background = juce::ImageFileFormat::loadFrom (resource_images_bgflo_jpg, sizeof (resource_images_bgflo_jpg));
    const auto screenArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    std::optional<juce::Point<int>> found;
    const auto end = juce::Time::getMillisecondCounter() + 30000;
    while (! found && standalone.isRunning() && juce::Time::getMillisecondCounter() < end)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        found = findEditor (grabScreen (screenArea), background);
    }
    const bool stillRunning = standalone.isRunning();
    standalone.kill();
    const auto output = standalone.readAllProcessOutput();
    home.deleteRecursively();

    ASSERT_TRUE (stillRunning) << "the Standalone ended by itself:\n" << output;
    EXPECT_TRUE (found) << "no editor on the screen within 30 s:\n" << output;
}
