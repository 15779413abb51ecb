#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tavrotest
{
// Mouse events made by hand, in the component's own coordinates, handed straight to the
// component's handlers (no window needed).
struct Mouse
{
    static juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> downAt,
                                   int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt,
                                 now, clicks, false);
    }

    static juce::ModifierKeys left (int extra = 0) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }

    // A press and release at one point.
    static void click (juce::Component& c, juce::ModifierKeys mods = left(), juce::Point<float> at = { 1, 1 })
    {
        c.mouseDown (event (c, at, mods, at));
        c.mouseUp (event (c, at, mods, at));
    }

    // Press at from, drag through each point in turn, release at the last.
    static void drag (juce::Component& c, juce::Point<float> from, std::vector<juce::Point<float>> through,
                      juce::ModifierKeys mods = left(), bool release = true)
    {
        c.mouseDown (event (c, from, mods, from));

        for (auto p : through)
            c.mouseDrag (event (c, p, mods, from));

        if (release)
            c.mouseUp (event (c, through.empty() ? from : through.back(), mods, from));
    }

    static void wheel (juce::Component& c, float deltaY, juce::ModifierKeys mods = {}, bool reversed = false)
    {
        juce::MouseWheelDetails w {};
        w.deltaX = 0.0f;
        w.deltaY = deltaY;
        w.isReversed = reversed;
        w.isSmooth = false;
        w.isInertial = false;
        c.mouseWheelMove (event (c, { 1, 1 }, mods, { 1, 1 }), w);
    }
};
} // namespace tavrotest
