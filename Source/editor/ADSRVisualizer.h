#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class VelorineAudioProcessor;

// A passive picture of the amplitude envelope that follows the four envelope parameters,
// whoever changes them.
class ADSRVisualizer : public juce::Component,
                       private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit ADSRVisualizer (VelorineAudioProcessor& processor);
    ~ADSRVisualizer() override;

    void paint (juce::Graphics& g) override;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::Path makeCurve() const;

    VelorineAudioProcessor& processor;
    // Written on whichever thread changes a parameter, read when painting.
    std::atomic<float> attack { 0.0f };
    std::atomic<float> decay { 0.0f };
    std::atomic<float> sustain { 0.0f };
    std::atomic<float> release { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSRVisualizer)
};
