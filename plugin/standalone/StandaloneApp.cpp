// The Standalone's application: JUCE's plug-in window, and a line on the terminal whenever the
// audio device changes, so a user who hears nothing sees what was opened (or that nothing was).
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

#include <cstdio>

namespace
{
// What the device manager has open, as one line for the terminal.
juce::String describeAudio (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
    {
        juce::StringArray tried;
        for (auto* type : devices.getAvailableDeviceTypes())
            tried.add (type->getTypeName());
        return "no audio device found (tried " + tried.joinIntoString (", ") + ")";
    }

    const auto inputs = device->getActiveInputChannels().countNumberOfSetBits();
    const auto outputs = device->getActiveOutputChannels().countNumberOfSetBits();
    return device->getTypeName() + ", device \"" + device->getName() + "\", " + juce::String (inputs) + " in, "
           + juce::String (outputs) + " out, " + juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz, "
           + juce::String (device->getCurrentBufferSizeSamples()) + " samples";
}

class StandaloneApp : public juce::JUCEApplication, private juce::ChangeListener, private juce::Value::Listener
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, properties.getUserSettings(),
                                                                 false);
        auto& holder = *window->pluginHolder;
        openAnyDeviceIfNoneIsOpen (holder.deviceManager);
        holder.deviceManager.addChangeListener (this);
        holder.getMuteInputValue().addListener (this);
        reportAudio();
        window->setVisible (true);
    }

    void shutdown() override
    {
        if (window != nullptr)
        {
            window->pluginHolder->deviceManager.removeChangeListener (this);
            window->pluginHolder->getMuteInputValue().removeListener (this);
        }
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        quit();
    }

private:
    // A first start picks the first audio system that has a device (ALSA before JACK); on a
    // machine with JACK but no sound card that finds nothing, so the others are tried in turn.
    static void openAnyDeviceIfNoneIsOpen (juce::AudioDeviceManager& devices)
    {
        for (auto* type : devices.getAvailableDeviceTypes())
        {
            if (devices.getCurrentAudioDevice() != nullptr)
                return;
            type->scanForDevices();
            if (! type->getDeviceNames().isEmpty())
                devices.setCurrentAudioDeviceType (type->getTypeName(), true);
        }
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { reportAudio(); }
    void valueChanged (juce::Value&) override { reportAudio(); }

    void reportAudio()
    {
        auto& holder = *window->pluginHolder;
        auto line = "Tavro audio: " + describeAudio (holder.deviceManager);
        // Printed only when it changes: the device manager reports every settings change.
        const bool muted = (bool) holder.getMuteInputValue().getValue();
        if (line == lastLine && muted == lastMuted)
            return;
        lastLine = line;
        lastMuted = muted;
        std::printf ("%s\n", line.toRawUTF8());
        if (muted && holder.deviceManager.getCurrentAudioDevice() != nullptr)
            std::printf ("Tavro audio: the input is muted, as JUCE does by default against feedback loops; "
                         "unmute it in Options > Audio/MIDI Settings\n");
        std::fflush (stdout);
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    juce::String lastLine;
    bool lastMuted = false;
};
}

START_JUCE_APPLICATION (StandaloneApp)
