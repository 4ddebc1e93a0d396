#pragma once

#include <juce_events/juce_events.h>

// The test main initialises JUCE for the whole process, with the thread that runs the tests as
// the message thread; a test that relies on the message manager names that dependency here.
inline juce::MessageManager& juceEnvironment()
{
    return *juce::MessageManager::getInstance();
}
