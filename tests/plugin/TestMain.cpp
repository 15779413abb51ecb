#include "NoUserFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE wants its message manager and leak detectors set up before any of its objects exist.
int main (int argc, char** argv)
{
    tavrotest::keepAwayFromUserFolders();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
