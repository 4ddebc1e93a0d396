#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Asks the message thread, from any thread (the audio thread included), to run update on a
// component. Changes may arrive faster than the message thread runs (an offline render with
// automation), so only one call is pending at a time and it reads the latest values when it runs;
// a component deleted before then is left alone. pending is a member of the component.
template <typename ComponentType, typename Update>
void postCoalescedUpdate (ComponentType& component, std::atomic<bool>& pending, Update update)
{
    if (pending.exchange (true))
        return;

    juce::MessageManager::callAsync ([safeComponent = juce::Component::SafePointer<ComponentType> (&component),
                                      &pending, update]
    {
        if (auto* target = safeComponent.getComponent())
        {
            pending = false;
            update (*target);
        }
    });
}
