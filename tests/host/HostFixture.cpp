/*
 * Finds the plug-in types in the bundle whose path is fixed at build time, using JUCE's VST3
 * format, and creates an instance of the first one. describe and load each call juceEnvironment()
 * first. On failure they add a non-fatal test failure and return an empty description or null, so
 * each caller decides whether to stop.
 */
#include "HostFixture.h"
#include "JuceEnvironment.h"

#include <gtest/gtest.h>

namespace VelorineHost
{
    constexpr int ownParameterCount = 22;

    juce::File bundle()
    {
        return juce::File (VELORINE_VST3_BUNDLE);
    }

    juce::PluginDescription describe()
    {
        juceEnvironment();
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle().getFullPathName());

        if (found.isEmpty())
        {
            ADD_FAILURE() << "no plug-in found in " << bundle().getFullPathName();
            return {};
        }

        return *found.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
    {
        juceEnvironment();
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());

        juce::String error;
        auto instance = formats.createPluginInstance (describe(), sampleRate, blockSize, error);

        if (instance == nullptr)
            ADD_FAILURE() << "the plug-in did not load: " << error;

        return instance;
    }

    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
    {
        juce::Array<juce::AudioProcessorParameter*> own;

        // The host's list runs on past the plug-in's own parameters. Only the first
        // ownParameterCount are kept, so this depends on the own ones coming first.
        for (auto* parameter : instance.getParameters())
            if (own.size() < ownParameterCount)
                own.add (parameter);

        return own;
    }

    void render (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        instance.processBlock (buffer, midi);
    }
}
