#pragma once

#include <cmath>

// The engine's sine low-frequency oscillator, held by value: every voice runs one for its tremolo
// and the chorus runs one to sweep its delay lines. Single precision throughout; its owners'
// callers hold the engine lock while they change or run it. It runs per sample, so it lives here
// whole, to be inlined into its callers.
class LFO
{
public:
    static constexpr float twoPi = 6.2831855f;
    static constexpr float halfPi = 1.5707964f;
    static constexpr float lowestFrequency = 0.005f;

    // Takes effect with the next setFrequency, which every caller makes right after this one.
    void setSampleRate (double newSampleRate) noexcept
    {
        sampleRate = static_cast<float> (newSampleRate);
    }

    // Anything at or below the lowest rate, not-a-number included, runs at the lowest rate.
    void setFrequency (float newFrequency) noexcept
    {
        frequency = newFrequency > lowestFrequency ? newFrequency : lowestFrequency;
        phaseIncrement = frequency * twoPi / sampleRate;
    }

    void reset() noexcept
    {
        phase = initialPhase;
    }

    // The sine of the current phase; the phase then moves on by one sample.
    float getNextSample() noexcept
    {
        const auto value = std::sin (phase);
        phase = wrapped (phase + phaseIncrement);
        return value;
    }

    // A quarter period ahead of the current phase, which after getNextSample is already the
    // next sample's.
    float getQuadratureSample() const noexcept
    {
        return std::sin (wrapped (phase + halfPi));
    }

    float phase = 0.0f;
    float frequency = 1.0f;
    float sampleRate = 44100.0f;
    float phaseIncrement = 0.0f;
    float initialPhase = 0.0f;

private:
    // One subtraction covers every rate the engine asks for; the remainder is only a guard
    // against an increment of a whole period or more.
    static float wrapped (float angle) noexcept
    {
        if (angle >= twoPi)
        {
            angle -= twoPi;

            if (angle >= twoPi)
                angle = std::fmod (angle, twoPi);
        }

        return angle;
    }
};
