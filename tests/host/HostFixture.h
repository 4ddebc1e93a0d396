#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the bundle that the build just made (never an installed copy) through JUCE's VST3
// hosting, the way a DAW does.
namespace VelorineHost
{
    juce::File bundle();
    juce::PluginDescription describe();
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512);

    // The plug-in's own 22 parameters, in the host's order.
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance&);

    // Renders one block with the given MIDI; the buffer holds the output afterwards.
    void render (juce::AudioPluginInstance&, juce::AudioBuffer<float>&, juce::MidiBuffer&);
}
