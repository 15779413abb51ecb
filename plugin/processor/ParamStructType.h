#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The change record passed between controls, the GUI runtime and the state manager.
struct ParamStructType
{
    juce::String elementName;        // sender's name; doubles as the action name
    int32_t audioParameterIndex = -1; // -1 marks a named action
    float value = 0.0f;              // normalised unless valueIsPlain
    juce::String text;               // value of a text parameter
    bool valueIsPlain = false;       // receiver clamps and normalises first
    bool recordUndo = false;         // receiver records an undo step first
    int32_t parameterType = 0;       // the target parameter's AudioFXParameterType
};
