#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// The built plug-in as a host finds it: one entry per format built, each loaded through JUCE's
// own hosting.
namespace hosted
{
struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    juce::String identifier;
    juce::File binary; // the shared object the build made for this format

    bool isVST3() const { return juce::String (name) == "VST3"; }
    bool isLV2() const { return juce::String (name) == "LV2"; }
};

inline void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }

std::vector<Format> formats();

// Finds the plug-in in one format and creates instances of it, as a host application does.
// LV2 hosts look in the build's folder only, whatever the user's own folders hold, and an
// instance counts as loaded only when the shared object it runs in is the build's.
class Loader
{
public:
    explicit Loader (const Format& f);

    bool found() const { return isFound; }
    const juce::PluginDescription& description() const { return desc; }
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512) const;

private:
    Format kind;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription desc;
    bool isFound = false;
};

// The plug-in's own state chunk inside what the host saved, and a host state that hands the
// plug-in the given bytes as its chunk. Both follow how the host's format wraps the chunk.
juce::MemoryBlock pluginChunk (const Format& f, juce::AudioPluginInstance& p);
juce::MemoryBlock withPluginChunk (const Format& f, juce::AudioPluginInstance& p, const juce::MemoryBlock& chunk);

// A host's transport, playing or stopped, read on the audio thread. A playing VST3 host hands
// automation to the processor, on the audio thread; JUCE's VST3 host applies it through the edit
// controller, on its message thread, while it is stopped.
class Transport : public juce::AudioPlayHead
{
public:
    std::atomic<bool> playing { false };

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        info.setTimeInSamples (0);
        info.setBpm (120.0);
        return info;
    }
};

// The plug-in's parameters by the names the host lists them under.
std::map<juce::String, juce::AudioProcessorParameter*> parametersByName (juce::AudioPluginInstance& p);
}
