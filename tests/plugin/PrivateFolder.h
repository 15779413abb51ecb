#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace tavrotest
{
// A new, empty folder in the temporary directory that no other process can be handed, however
// many tests start at once (a name picked by looking first can be picked twice).
inline juce::File makePrivateFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (pattern);
}
}
