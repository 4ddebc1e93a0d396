#pragma once

#include "LFO.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// The stereo chorus at the end of the effect chain: each of the first two channels runs through
// its own short delay line swept around 15 ms by one LFO, the second channel a quarter period
// ahead of the first; the wet share glides over 50 ms when it changes. The stage has no lock of
// its own; its callers hold the engine lock.
class VelorineChorus
{
public:
    // A circular store of one channel's input, read at a fractional delay.
    class DelayLine
    {
    public:
        // Grows to hold maxDelayMs at the rate but never shrinks; empties the line.
        void prepare (double newSampleRate, float maxDelayMs);
        void reset() noexcept;

        // Stores the input first, then reads delayMs behind it with linear interpolation.
        float pushAndRead (float input, float delayMs) noexcept;

        int getLength() const noexcept { return buffer.getNumSamples(); }

    private:
        juce::AudioBuffer<float> buffer;
        int writePosition = 0;
        double sampleRate = 44100.0;
    };

    // A linear ramp of a fixed number of steps towards its latest target.
    class Smoother
    {
    public:
        void reset (int numSteps) noexcept;
        void setTargetValue (float newTarget) noexcept;
        float getNextValue() noexcept;

        float getCurrentValue() const noexcept { return currentValue; }
        float getTargetValue() const noexcept { return targetValue; }

    private:
        float currentValue = 0.0f;
        float targetValue = 0.0f;
        float step = 0.0f;
        int countdown = 0;
        int stepsToTarget = 0;
    };

    static constexpr float centreDelayMs = 15.0f;
    static constexpr float sweepMs = 8.0f;         // at full depth, either side of the centre
    static constexpr float shortestDelayMs = 3.0f;
    static constexpr float longestDelayMs = 30.0f;
    static constexpr float delayLineMs = 50.0f;
    static constexpr double mixGlideSeconds = 0.05;
    static constexpr float lowestRate = 0.005f;
    static constexpr float highestRate = 1.5f;
    static constexpr float silentMix = 0.001f;     // at or below this share the stage stands still

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Out-of-range values are clamped; anything that is not a finite number goes to the lower
    // limit. Before the first prepare the setters only store their values.
    void setDepth (float newDepth) noexcept;
    void setRate (float newRate) noexcept;
    void setMix (float newMix) noexcept;

    // Works on the first two channels of those prepared; any others pass unchanged. Before the
    // first prepare the buffer is left alone.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float getDepth() const noexcept { return depth; }
    float getRate() const noexcept { return rate; }
    float getMix() const noexcept { return mix; }
    const LFO& getLFO() const noexcept { return lfo; }
    const Smoother& getMixSmoother() const noexcept { return mixSmoother; }
    const DelayLine& getDelayLine (int channel) const noexcept { return channel == 0 ? delayLeft : delayRight; }

private:
    static constexpr int numDelayLines = 2;

    void makeRoomFor (int channels, int numSamples);
    void fillModulation (int numSamples) noexcept;
    void delayChannel (int channel, const juce::AudioBuffer<float>& buffer) noexcept;
    void mixInto (juce::AudioBuffer<float>& buffer, int channels) noexcept;
    float delayMsFor (float modulation) const noexcept;

    LFO lfo;
    DelayLine delayLeft;
    DelayLine delayRight;
    float depth = 0.5f;
    float rate = 0.5f;
    float mix = 0.5f;
    Smoother mixSmoother;
    double sampleRate = 44100.0;
    int numChannels = 2;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> modulation;   // the left and right sweep of the current block
    bool isPrepared = false;
};
