#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// The reverb: four delay lines of fixed lengths that feed each other through a Hadamard sign
// pattern, with one damping low-pass whose single state all four lines' inputs pass through.
// It is fed from a mid/side blend of the input and mixed back in place. The stage has no lock
// of its own; its callers hold the engine lock.
class FDNReverb
{
public:
    static constexpr int numLines = 4;

    // Fixed in samples, whatever the sample rate.
    static constexpr int lineDelays[numLines] = { 1789, 2113, 2647, 3203 };

    static constexpr float lowestDecayTime = 0.1f;
    static constexpr float highestDecayTime = 10.0f;
    static constexpr float lowestDampingFrequency = 20.0f;
    static constexpr double highestDampingFrequencyPerSampleRate = 0.45;

    FDNReverb();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // Both setters send anything that is not a finite number to their lower limit.
    void setDecayTime (float seconds);
    void setDampingFrequency (float hz);

    // Mixes the wet signal into the buffer with the share mix (0..1). Channels beyond the second
    // receive no wet signal; before the first prepare the buffer is left alone.
    void process (juce::AudioBuffer<float>& buffer, float mix) noexcept;

    float getDecayTime() const noexcept { return decayTime; }
    float getFeedbackGain() const noexcept { return feedbackGain; }
    float getDampingFrequency() const noexcept { return dampingFilter.getCutoffFrequency(); }

private:
    struct StereoFrame { float left, right; };

    StereoFrame processFrame (float left, float right) noexcept;
    float limitedDampingFrequency (float hz) const noexcept;

    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    juce::OwnedArray<Line, juce::DummyCriticalSection> delayLines;
    juce::dsp::StateVariableTPTFilter<float> dampingFilter;
    double sampleRate = 44100.0;
    float decayTime = 5.0f;
    float feedbackGain = 0.5f;
    bool isPrepared = false;

    JUCE_DECLARE_NON_COPYABLE (FDNReverb)
};
