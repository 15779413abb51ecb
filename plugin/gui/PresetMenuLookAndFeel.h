#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the plug-in's pop-up menus: white text on translucent black, translucent grey highlight.
class PresetMenuLookAndFeel : public juce::LookAndFeel_V3
{
public:
    PresetMenuLookAndFeel();

    static constexpr juce::uint32 background = 0xab000000;
    static constexpr juce::uint32 text = 0xffffffff;
    static constexpr juce::uint32 highlightedBackground = 0xab7f7f7f;
    static constexpr juce::uint32 highlightedText = 0xffffffff;
};
