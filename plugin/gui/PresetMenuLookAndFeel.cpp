/*
 * Sets the pop-up menu colours from the class constants, so a menu drawn with this look needs no
 * further colour setup.
 */
#include "gui/PresetMenuLookAndFeel.h"

PresetMenuLookAndFeel::PresetMenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (background));
    setColour (juce::PopupMenu::textColourId, juce::Colour (text));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (highlightedBackground));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (highlightedText));
}
