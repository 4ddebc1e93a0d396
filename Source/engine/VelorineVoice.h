#pragma once

#include "LFO.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

// Plays one MIDI note: five unison oscillators in the chosen waveform and twelve sine partials,
// all at random start phases, scaled by the raw velocity and the master level, shaped by a linear
// envelope and an optional tremolo, and added into the output at the voice's fixed stereo position.
//
// The voice has no lock of its own: the synth's engine lock is held by everyone who starts, stops,
// renders or reconfigures it. Its fields are written directly by the synth and the parameter
// listener, hence public.
class VelorineVoice
{
public:
    struct Oscillator
    {
        double frequency;
        double phase;
        float sampleRate;
        float amplitude;
        int waveform;
    };

    enum Waveform { sine = 0, saw = 1, square = 2, triangle = 3, pulse = 4 };

    static constexpr int numUnisonOscillators = 5;
    static constexpr int numPartials = 12;
    static constexpr int numOscillators = numUnisonOscillators + numPartials;

    VelorineVoice();

    // Seeds the note's randomness from the system's non-deterministic source.
    void startNote (int midiNoteNumber, int midiVelocity);

    // The same note start with a seed of the caller's choosing, so that phases, detune and
    // mistuning can be reproduced.
    void startNoteWithSeed (int midiNoteNumber, int midiVelocity, std::uint32_t seed);

    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples);
    void stopNote (float releaseVelocity, bool allowTailOff);
    void setSampleRate (double newSampleRate);

    // Changes that reach a sounding note as well as the next one.
    void setWaveform (int newWaveform) noexcept;
    void setDetuneAmount (float newDetuneAmount) noexcept;
    void setTremoloFrequency (float newFrequency) noexcept;
    void applyEnvelopeParameters() noexcept;

    bool isFree() const noexcept { return currentNote < 0; }

    LFO tremoloLFO;
    float tremoloFrequency = 5.0f;
    float tremoloDepth = 0.8f;
    bool tremoloEnabled = true;

    juce::ADSR adsr;
    juce::ADSR::Parameters envParams { 0.01f, 0.1f, 0.8f, 0.3f };
    float sampleRate = 44100.0f;

    double frequency = 0.0;
    int currentNote = -1;
    bool isInRelease = false;
    float lastReleaseTime = 0.0f;
    float velocity = 1.0f;
    float level = 1.0f;

    int numUnison = numUnisonOscillators;
    std::array<float, numUnisonOscillators> detuneCents {};
    float detuneAmount = 2.0f;
    std::vector<Oscillator> oscillators;
    int waveform = sine;

    float pan = 0.0f;
    float panGainLeft = 0.7071f;
    float panGainRight = 0.7071f;

    // Rendered voice-samples of the whole process, all voices and instances together; it paces the
    // periodic envelope trace.
    inline static std::atomic<std::uint32_t> debugCounter { 0 };

private:
    float nextUniform (float low, float high) noexcept;
    void appendOscillator (double oscillatorFrequency, float amplitude, int oscillatorWaveform);
    void appendMistunedPartial (double nominalFrequency, float amplitude);
    double unisonFrequency (int index) const noexcept;
    void sumOscillators (float* sums, int numSamples) noexcept;
    float applyTremolo (float sample, float lfoValue, float envelope) const noexcept;
    void traceEnvelope (float envelope, std::uint32_t voiceSampleCount) const;
    void free() noexcept;

    std::mt19937 random;

    JUCE_LEAK_DETECTOR (VelorineVoice)
};
