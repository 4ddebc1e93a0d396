#include "TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    TemporaryHome home;
    testing::InitGoogleTest (&argc, argv);

    // Parameter trees, timers and plug-in instances expect a message manager; it must also be
    // gone before static destruction starts.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
