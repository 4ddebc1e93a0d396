/*
 * Shared setup and output check for the fuzz targets. setUp sends standard output to a stream
 * buffer that drops everything, makes a temporary home once, and starts JUCE for the rest of the
 * process. requirePlayable renders a short chord through a processor and checks every sample with
 * isAudible. At the first bad sample it calls fail, which prints a FINDING line to stderr and
 * aborts. setUp has to run before requirePlayable, because the JUCE initialiser and the temporary
 * home are created there.
 */
#include "FuzzEnvironment.h"
#include "TemporaryHome.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>

namespace
{
    // Short blocks: the check is that the settings play at all, and rendering takes most of the
    // time per input.
    constexpr double sampleRate = 48000.0;
    // With 64 samples per block and 2 blocks, each check renders 128 samples, under 3 ms of audio
    // at 48 kHz.
    constexpr int blockSize = 64;
    constexpr int blocksPerCheck = 2;
    constexpr int chord[] = { 48, 55, 64 };
    constexpr std::uint8_t velocity = 100;
    // MIDI controller 120 is All Sound Off. It is sent in the last block so that no voice carries
    // over into the next input.
    constexpr int allSoundOffController = 120;

    // overflow returns the character rather than EOF, so std::cout never goes into a failed state.
    // xsputn reports every character as written.
    class NullBuffer : public std::streambuf
    {
    protected:
        int overflow (int c) override { return c; }
        std::streamsize xsputn (const char*, std::streamsize count) override { return count; }
    };

    bool isAudible (float sample)
    {
        // Zero is FP_ZERO, so it passes, and so does exactly ±1.0f. Values like 1e-40f (subnormal)
        // or 1.0001f fail.
        return std::isfinite (sample) && std::fpclassify (sample) != FP_SUBNORMAL && std::abs (sample) <= 1.0f;
    }
}

namespace FuzzEnvironment
{
    void setUp()
    {
        // Function-local statics are built on the first call only, so repeat calls reuse the same
        // home and the same discarding buffer.
        static TemporaryHome home;
        static NullBuffer nothing;
        std::cout.rdbuf (&nothing);

        // Kept for the whole run and never shut down: the fuzzer ends the process with exit(),
        // after which JUCE must not be torn down by static destruction.
        static auto* juce = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (juce);
    }

    juce::File presetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velorine");
    }

    void requirePlayable (VelorineAudioProcessor& processor)
    {
        // The processor is prepared only when its rate differs from 48 kHz. Repeated checks on one
        // instance therefore skip re-preparing it.
        if (! juce::approximatelyEqual (processor.getSampleRate(), sampleRate))
            processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < blocksPerCheck; ++block)
        {
            midi.clear();

            // With blocksPerCheck at 2, block 0 carries the three note-ons and block 1 the
            // controller. At 1, both would land in the same block at sample 0.
            if (block == 0)
                for (auto note : chord)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);

            if (block == blocksPerCheck - 1)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, allSoundOffController, 0), 0);

            processor.processBlock (buffer, midi);

            // The samples are checked after each block, so a bad value in block 0 fails before
            // block 1 is rendered.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! isAudible (buffer.getSample (channel, i)))
                        fail ("an output sample is NaN, infinite, subnormal or beyond full scale");
        }
    }

    void fail (const char* what)
    {
        std::fprintf (stderr, "FINDING: %s\n", what);
        // abort, not exit, so the fuzzer records the input as a crash.
        std::abort();
    }
}
