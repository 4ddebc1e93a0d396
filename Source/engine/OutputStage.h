#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The fixed last stage of every block: a gain of 1.2 with a soft knee at 0.95, above which the
// curve bends towards 1.0 and never passes it.
namespace OutputStage
{
    inline constexpr float gain = 1.2f;
    inline constexpr float knee = 0.95f;
    inline constexpr float headroom = 1.0f - knee;

    inline float process (float sample) noexcept
    {
        const float x = sample * gain;
        const float magnitude = std::abs (x);

        if (! (magnitude > knee))
            return x;

        const float shaped = knee + headroom * std::tanh (2.0f * (magnitude - knee));
        return x < 0.0f ? -shaped : shaped;
    }

    inline void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                samples[i] = process (samples[i]);
        }
    }
}
