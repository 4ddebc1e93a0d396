#pragma once

#include <juce_events/juce_events.h>

// Keeps JUCE's message manager alive for the whole test process: parameter trees, timers and
// plug-in instances expect one, and the thread that runs the tests acts as the message thread.
inline juce::ScopedJuceInitialiser_GUI& juceEnvironment()
{
    static juce::ScopedJuceInitialiser_GUI initialiser;
    return initialiser;
}
