#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// The switchable second-order filter of the output chain: one biquad per channel, all on one
// shared coefficient set. Once prepared, a new cutoff or resonance is reached by a 20 ms linear
// glide during which the coefficients follow every sample. The stage has no lock of its own;
// its callers hold the engine lock.
class VelorineFilter
{
public:
    // The engine's own numbering, which is not the order of the filter-type parameter's choices.
    static constexpr int lowPass = 0;
    static constexpr int highPass = 1;
    static constexpr int bandPass = 2;
    static constexpr int notch = 3;

    static constexpr float initialCutoff = 3500.0f;
    static constexpr float lowestCutoff = 20.0f;
    static constexpr double highestCutoffPerSampleRate = 0.45;
    static constexpr float lowestResonance = 0.1f;
    static constexpr float highestResonance = 20.0f;
    static constexpr double glideSeconds = 0.02;

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Both setters only move their glide's target; the values that shape the response follow in
    // process. Anything that is not a finite number goes to the lower limit.
    void setCutoffFrequency (float hz);
    void setResonance (float q);

    void setType (int newType);
    void setEnabled (bool shouldBeEnabled) noexcept;

    // Runs on the audio thread during a glide, so it writes the new values into the shared set's
    // own storage instead of building a new set on the heap.
    void updateCoefficients() noexcept;

    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float getCutoff() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }
    int getType() const noexcept { return type; }
    bool isEnabled() const noexcept { return enabled; }
    const juce::dsp::IIR::Coefficients<float>& getCoefficients() const noexcept { return *channelFilters.state; }

private:
    float highestCutoff() const noexcept;
    float limitedCutoff (float hz) const noexcept;
    bool isGliding() const noexcept;
    void processGliding (juce::dsp::AudioBlock<float> block) noexcept;

    using ChannelFilters = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                          juce::dsp::IIR::Coefficients<float>>;

    float cutoff = initialCutoff;
    float resonance = 0.707f;
    int type = lowPass;
    double sampleRate = 44100.0;
    bool enabled = true;
    ChannelFilters channelFilters;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> cutoffSmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> resonanceSmoother;
    int numChannels = 0;
};
