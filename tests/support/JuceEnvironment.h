#pragma once

#include <juce_events/juce_events.h>

// Keeps JUCE's message manager alive for the whole test process: parameter trees, timers and
// plug-in instances expect one, and the thread that runs the tests acts as the message thread.
inline juce::ScopedJuceInitialiser_GUI& juceEnvironment()
{
    // JUCE keeps its list of objects deleted at shutdown in a function-local static, which the
    // initialiser's destructor walks at exit. Touching the list first makes it outlive the
    // initialiser; otherwise a test that creates the first timer after this call crashes at exit.
    struct Probe : juce::DeletedAtShutdown {};
    static const bool shutdownListReady = [] { delete new Probe(); return true; }();
    juce::ignoreUnused (shutdownListReady);

    static juce::ScopedJuceInitialiser_GUI initialiser;
    return initialiser;
}
