#include "HostedFormat.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <link.h>

namespace hosted
{
std::vector<Format> formats()
{
    std::vector<Format> result;
#ifdef TAVRO_VST3_BUNDLE
    result.push_back ({ "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
                        juce::File (TAVRO_VST3_BUNDLE).getFullPathName(), juce::File (TAVRO_VST3_BINARY) });
#endif
#ifdef TAVRO_LV2_DIR
    result.push_back ({ "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, TAVRO_LV2_URI,
                        juce::File (TAVRO_LV2_BINARY) });
#endif
    return result;
}

namespace
{
juce::File canonical (const juce::String& path)
{
    char* resolved = realpath (path.toRawUTF8(), nullptr);
    const juce::File f (resolved != nullptr ? juce::String (resolved) : path);
    std::free (resolved);
    return f;
}

// Every shared object in this process with the file name of the format's binary, as mapped.
std::vector<juce::File> mappedCopiesOfBinary (const Format& f)
{
    struct Search
    {
        juce::String name;
        std::vector<juce::File> found;
    } search { f.binary.getFileName(), {} };
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) {
        auto& s = *static_cast<Search*> (data);
        if (info->dlpi_name != nullptr && juce::File::isAbsolutePath (info->dlpi_name)
            && juce::File (info->dlpi_name).getFileName() == s.name)
            s.found.push_back (canonical (info->dlpi_name));
        return 0;
    }, &search);
    return search.found;
}
}

Loader::Loader (const Format& f) : kind (f)
{
#ifdef TAVRO_LV2_DIR
    // JUCE's LV2 host reads LV2_PATH when its format is made (a mended JUCE; see patches/juce):
    // the build's bundle and LV2's core data, nothing from the user's or the system's folders.
    const auto lv2Folder = juce::File (TAVRO_LV2_DIR).getParentDirectory().getFullPathName();
    if (f.isLV2())
        setenv ("LV2_PATH", (lv2Folder + ":" + TAVRO_LV2_CORE).toRawUTF8(), 1);
#endif
    format = f.make();
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, f.identifier);
#ifdef TAVRO_LV2_DIR
    // An unmended JUCE searches only its own default folders.
    if (f.isLV2() && found.isEmpty())
    {
        format->searchPathsForPlugins (juce::FileSearchPath (lv2Folder), true);
        format->findAllTypesForFile (found, f.identifier);
    }
#endif
    isFound = found.size() == 1;
    if (isFound)
        desc = *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> Loader::load (double sampleRate, int blockSize) const
{
    juce::String error;
    auto p = format->createInstanceFromDescription (desc, sampleRate, blockSize, error);
    if (error.isEmpty())
    {
        // Which binary the host really opened: another Tavro in a user folder must not stand in.
        const auto wanted = canonical (kind.binary.getFullPathName());
        const auto mapped = mappedCopiesOfBinary (kind);
        if (mapped.empty())
            error = "no " + wanted.getFileName() + " is mapped after loading";
        for (const auto& m : mapped)
            if (m != wanted)
                error = "the host loaded " + m.getFullPathName() + " instead of the build's " + wanted.getFullPathName();
    }
    if (error.isNotEmpty())
        std::cerr << "could not load " << desc.name << " (" << kind.name << "): " << error << "\n";
    return error.isEmpty() ? std::move (p) : nullptr;
}

namespace
{
// A VST3 host keeps the component's state as base64 text in one child of its own element; the
// component's state is the plug-in's chunk with the wrapper's private data after it.
constexpr const char* vst3StateTag = "VST3PluginState";
constexpr const char* vst3ComponentTag = "IComponent";
constexpr const char* wrapperDataMark = "JUCEPrivateData";

// An LV2 host keeps the plug-in's chunk as a base64 string literal under the wrapper's key.
juce::String lv2ChunkKey()
{
#ifdef TAVRO_LV2_URI
    return juce::String (TAVRO_LV2_URI) + ":StateString";
#else
    return "StateString";
#endif
}

struct Lv2Literal
{
    // Both are -1 when nothing was found; otherwise end is the index of the closing quote, one
    // past the last character.
    int begin = -1, end = -1; // the characters between the quotes
};

Lv2Literal findLv2Literal (const juce::String& turtle)
{
    Lv2Literal l;
    const int key = turtle.indexOf (lv2ChunkKey());
    if (key < 0)
        return l;
    const int open = turtle.indexOfChar (key + lv2ChunkKey().length(), '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    // A missing quote leaves close at -1, which is never above open. An empty literal still counts
    // as found, with begin equal to end.
    if (close > open)
    {
        l.begin = open + 1;
        l.end = close;
    }
    return l;
}
}

juce::MemoryBlock pluginChunk (const Format& f, juce::AudioPluginInstance& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    juce::MemoryBlock chunk;
    if (f.isVST3())
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        const auto* component = xml != nullptr ? xml->getChildByName (vst3ComponentTag) : nullptr;
        if (component == nullptr)
            return {};
        chunk.fromBase64Encoding (component->getAllSubText());
        // Drop the wrapper's private data: a zero, its bytes, their length, the mark.
        const auto mark = juce::String (wrapperDataMark);
        const auto size = chunk.getSize();
        if (size >= (size_t) mark.length() + 16
            && juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + size - (size_t) mark.length(), mark.length()) == mark)
        {
            juce::int64 privateSize = 0;
            // With 100 bytes of chunk and 5 private bytes the block holds 100 + 8 + 5 + 8 + 15 =
            // 136 bytes. The length then sits at 136 - 15 - 8 = 113, and the new size is 136 - 15
            // - 16 - 5 = 100. memcpy is used because that offset need not be aligned for a 64-bit
            // read.
            std::memcpy (&privateSize, static_cast<const char*> (chunk.getData()) + size - (size_t) mark.length() - 8, 8);
            chunk.setSize (size - (size_t) mark.length() - 16 - (size_t) privateSize);
        }
        return chunk;
    }
    const auto turtle = state.toString();
    const auto literal = findLv2Literal (turtle);
    if (literal.begin < 0)
        return {};
    chunk.fromBase64Encoding (turtle.substring (literal.begin, literal.end));
    return chunk;
}

juce::MemoryBlock withPluginChunk (const Format& f, juce::AudioPluginInstance& p, const juce::MemoryBlock& chunk)
{
    // Starting from the instance's current state keeps what surrounds the chunk: the controller's
    // element for VST3, the rest of the Turtle text for LV2.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    if (f.isVST3())
    {
        // Without the private-data mark at its end the wrapper hands the bytes over whole.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        juce::XmlElement replaced (vst3StateTag);
        // addChildElement takes ownership, so the controller is copied rather than handed over
        // while xml still owns it.
        if (xml != nullptr)
            if (auto* controller = xml->getChildByName ("IEditController"))
                replaced.addChildElement (new juce::XmlElement (*controller));
        replaced.createNewChildElement (vst3ComponentTag)->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (replaced, result);
        return result;
    }
    const auto turtle = state.toString();
    const auto literal = findLv2Literal (turtle);
    // Without a literal to replace, the state goes back as it was and does not carry the given
    // chunk.
    if (literal.begin < 0)
        return state;
    const auto text = turtle.substring (0, literal.begin) + chunk.toBase64Encoding() + turtle.substring (literal.end);
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// The pointers belong to the instance and are valid only as long as it lives. If two parameters
// share a name, the later one wins.
std::map<juce::String, juce::AudioProcessorParameter*> parametersByName (juce::AudioPluginInstance& p)
{
    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* param : p.getParameters())
        byName[param->getName (128)] = param;
    return byName;
}
}
