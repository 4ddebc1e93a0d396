#pragma once

#include "HostFixture.h"

#include <atomic>
#include <thread>

// What the stress tests share: a loaded and prepared instance, random settings, a player of
// notes, automation of every own parameter, a check of every output sample, and a host audio
// thread that renders until it is stopped.
namespace HostStress
{
    std::unique_ptr<juce::AudioPluginInstance> loadPrepared (double sampleRate, int blockSize);

    // A normalised value, at either end of the range one time in four each.
    float randomValue (juce::Random&);

    // Counts the samples that no listener should be handed: NaN, infinite, subnormal or beyond
    // full scale.
    struct OutputCheck
    {
        void add (const juce::AudioBuffer<float>&);
        juce::String describeFirstBad() const;

        int badSamples = 0;
        float firstBad = 0.0f;
        long long samplesSeen = 0;
        long long firstBadAt = -1;
        float peak = 0.0f;
    };

    // Plays a changing handful of notes: now and then one starts or one of those held stops.
    class Performer
    {
    public:
        explicit Performer (juce::Random& randomToUse) : random (randomToUse) {}
        juce::MidiBuffer nextBlock();

    private:
        juce::Random& random;
        juce::Array<int> held;
    };

    // Moves every own parameter a little on each step, and now and then makes one jump.
    class Automation
    {
    public:
        Automation (juce::AudioPluginInstance&, juce::Random&);
        void step();

    private:
        juce::Array<juce::AudioProcessorParameter*> parameters;
        juce::Array<float> values;
        juce::Random& random;
    };

    // The host's audio thread: renders blocks with notes (and, when asked, automation of its own)
    // until stopped, checking every sample.
    class AudioThread
    {
    public:
        AudioThread (juce::AudioPluginInstance&, int blockSize, bool automate = false);
        ~AudioThread();

        void stop();
        int blocksRendered() const { return rendered.load(); }

        // Read only after stop().
        const OutputCheck& check() const { return output; }

    private:
        void run (juce::AudioPluginInstance&, int blockSize, bool automate);

        std::atomic<bool> keepRunning { true };
        std::atomic<int> rendered { 0 };
        OutputCheck output;
        std::thread thread;
    };
}
