#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// What the effect tests feed their stages with and how they compare what comes out.
namespace effects
{
    inline juce::dsp::ProcessSpec specFor (double sampleRate, int channels = 2, int blockSize = 512)
    {
        return { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };
    }

    // White noise in -1..1, the same for the same seed.
    inline juce::AudioBuffer<float> noise (int channels, int numSamples, juce::int64 seed = 1)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        return buffer;
    }

    inline bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return false;

        return true;
    }
}
