// Renders Tavro's editor off screen, as a host would show it, and writes PNG pictures of it at
// 1x and 2x: tavro_screenshot <output folder> [name]. Writes <name>-1x.png and <name>-2x.png
// (name "editor" unless given). Starts an X server of its own and draws with Mesa's software
// renderer, so it needs no display.
#include "EditorCapture.h"
#include "XvfbServer.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetManager.h"
#include "product/Product.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifndef TAVRO_XVFB
 #define TAVRO_XVFB "/usr/bin/Xvfb"
#endif

namespace
{
// A plug-in leaves Xlib's set-up to its host; this program is the host.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

// A few blocks of a moving stereo signal, so the meters and speakers show a plug-in at work.
void playSome (PluginProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    static long t = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++t)
        {
            buffer.setSample (0, i, 0.3f * std::sin (0.021f * (float) t));
            buffer.setSample (1, i, 0.2f * std::sin (0.034f * (float) t));
        }
        processor.processBlock (buffer, midi);
    }
}

bool shoot (PluginProcessor& processor, float scale, const juce::File& target)
{
    juce::Desktop::getInstance().setGlobalScaleFactor (scale);
    auto* gui = new CapturingGUI();
    std::unique_ptr<PluginEditor> editor (Product::createEditor (processor, std::unique_ptr<GUI> (gui)));
    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);

    bool ok = pumpMessagesUntil ([gui] { return gui->contextReady.load() && gui->tickCount >= 3; });
    // Meters and speakers follow the signal for a while, the way a user first sees them.
    const auto end = juce::Time::getMillisecondCounter() + 400;
    while (ok && juce::Time::getMillisecondCounter() < end)
    {
        playSome (processor, 1);
        pumpMessagesUntil ([] { return false; }, 10);
    }

    EditorFrame frame;
    ok = ok && gui->capture (frame) && gui->capture (frame);
    if (! ok || frame.width == 0)
    {
        std::fprintf (stderr, "no frame drawn at %gx\n", (double) scale);
        return false;
    }

    const auto picture = gui->compose (frame);
    editor.reset();
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    target.deleteFile();
    juce::FileOutputStream out (target);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, out))
    {
        std::fprintf (stderr, "cannot write %s\n", target.getFullPathName().toRawUTF8());
        return false;
    }
    std::printf ("%s: %d x %d\n", target.getFullPathName().toRawUTF8(), frame.width, frame.height);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <output folder> [name]\n", argv[0]);
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String name = argc > 2 ? argv[2] : "editor";
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    XvfbServer xvfb;
    if (! xvfb.start (TAVRO_XVFB))
    {
        std::fprintf (stderr, "cannot start the X server: %s\n", xvfb.error.c_str());
        return 1;
    }
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (XInitThreads() == 0)
        return 1;
    XSetErrorHandler (ignoreXError);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        // The product's processor on its engine with the build's factory presets as its preset
        // folder, showing the factory "Wide Room" as a user who picked it sees it: every picture
        // shows the preset that ships, whatever is installed.
        const juce::File presets (TAVRO_FACTORY_PRESETS);
        const auto wideRoom = presets.getChildFile ("Factory Presets/Wide Room.xml");
        const auto tavro = Product::createProcessor (presets);
        auto& processor = *tavro;
        processor.setBulkChangeWait (0);
        processor.prepareToPlay (48000.0, 512);
        if (! wideRoom.existsAsFile() || ! processor.getPresetManager()->loadPresetFrom (wideRoom))
        {
            std::fprintf (stderr, "the factory preset %s did not load\n", wideRoom.getFullPathName().toRawUTF8());
            result = 1;
        }
        for (float scale : { 1.0f, 2.0f })
            if (result == 0 && ! shoot (processor, scale, folder.getChildFile (name + "-" + juce::String ((int) scale) + "x.png")))
                result = 1;
        processor.releaseResources();
    }
    xvfb.stop();
    return result;
}
