#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Replaces a file's content in one step: the new bytes go to a temporary file beside the target,
// are synced to disk and then renamed over it, so the target is always either the old file or the
// complete new one. Every writer of the plug-in goes through here.
class FileReplacer
{
public:
    // Puts the written temporary file in the target's place; rename by default.
    using ReplaceFunction = std::function<bool (const juce::File& written, const juce::File& target)>;
    static bool renameOver (const juce::File& written, const juce::File& target);

    // A failed move is tried again this often, this far apart (another program may hold the target).
    static constexpr int moveAttempts = 5;
    static constexpr int moveRetryMilliseconds = 100;

    static bool replaceWith (const juce::File& target, const juce::MemoryBlock& data,
                             const ReplaceFunction& replace = renameOver);
};
