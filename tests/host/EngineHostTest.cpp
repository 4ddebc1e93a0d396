/*
 * Plays the plug-in loaded through the host fixture and measures its output. play renders enough
 * blocks to cover a duration, passing the MIDI only with the first block. It accumulates
 * per-channel energy, the absolute peak and a finite-sample flag in Levels. The EngineInHost
 * fixture loads and prepares one instance per test at 48 kHz with 512-sample blocks and releases
 * it afterwards. Tests switch effects off by parameter index before playing. The all-rates test
 * instead loads a fresh instance per rate and re-prepares it for each block size.
 */
#include "HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // These positions in ownParameters match filterEnabled (15) and reverbEnabled (18) in the
    // parameter order that FactoryTest checks.
    constexpr int filterEnabledIndex = 15;
    constexpr int reverbEnabledIndex = 18;

    // One note-on on MIDI channel 1 at sample 0. The velocity is narrowed to uint8.
    juce::MidiBuffer noteOn (int note, int velocity = 100)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
        return midi;
    }

    juce::MidiBuffer noteOff (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        return midi;
    }

    struct Levels
    {
        // Sums of squared samples, kept in double so that long renders do not lose small
        // contributions. Channel 0 adds to leftEnergy and every other channel to rightEnergy.
        double leftEnergy = 0.0;
        double rightEnergy = 0.0;
        float peak = 0.0f;
        bool allFinite = true;

        void add (const juce::AudioBuffer<float>& buffer)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const float sample = buffer.getSample (channel, i);
                    // Once any sample is NaN or infinite, allFinite stays false for the rest of
                    // the render.
                    allFinite = allFinite && std::isfinite (sample);
                    peak = std::max (peak, std::abs (sample));
                    (channel == 0 ? leftEnergy : rightEnergy) += static_cast<double> (sample) * sample;
                }
            }
        }
    };

    // Renders blocks for the given time, the first one carrying the MIDI.
    Levels play (juce::AudioPluginInstance& plugin, double seconds, double sampleRate, int blockSize,
                 juce::MidiBuffer midi = {})
    {
        Levels levels;
        juce::AudioBuffer<float> buffer (2, blockSize);
        // Rounds up so at least the requested time is rendered. 1.0 s at 48000 Hz in 512-sample
        // blocks is 93.75, giving 94 blocks.
        const auto numBlocks = static_cast<int> (std::ceil (seconds * sampleRate / blockSize));

        for (int block = 0; block < numBlocks; ++block)
        {
            VelorineHost::render (plugin, buffer, midi);
            // midi is a by-value copy. Clearing it after the first render keeps later blocks free
            // of events and leaves the caller's buffer untouched.
            midi.clear();
            levels.add (buffer);
        }

        return levels;
    }

    class EngineInHost : public testing::Test
    {
    protected:
        void SetUp() override
        {
            plugin = VelorineHost::load (sampleRate, blockSize);
            ASSERT_NE (plugin, nullptr);
            plugin->prepareToPlay (sampleRate, blockSize);
        }

        void TearDown() override
        {
            // plugin is null when load failed and the assertion in SetUp stopped the test.
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        // The reverb's wet signal is not panned by voice, so the dry path is measured without it.
        void switchReverbOff()
        {
            VelorineHost::ownParameters (*plugin)[reverbEnabledIndex]->setValueNotifyingHost (0.0f);
        }

        void switchFilterOff()
        {
            VelorineHost::ownParameters (*plugin)[filterEnabledIndex]->setValueNotifyingHost (0.0f);
        }

        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 512;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
}

TEST_F (EngineInHost, HeldNoteSoundsOnBothChannelsAndTheFirstVoiceLeansLeft)
{
    switchReverbOff();
    const auto held = play (*plugin, 1.0, sampleRate, blockSize, noteOn (60));

    EXPECT_GT (held.leftEnergy, 0.0);
    EXPECT_GT (held.rightEnergy, 0.0);
    // Left must carry more than twice the right channel's energy for the single voice to count as
    // leaning left.
    EXPECT_GT (held.leftEnergy, 2.0 * held.rightEnergy);
    EXPECT_LE (held.peak, 1.0f);
}

TEST_F (EngineInHost, NoSampleExceedsFullScale)
{
    // The dry chord alone, so that the random start phases cannot keep it below the knee.
    switchReverbOff();
    switchFilterOff();
    // Index 0 is masterLevel in the parameter order. Normalised 1.0 sets it to its maximum.
    VelorineHost::ownParameters (*plugin)[0]->setValueNotifyingHost (1.0f);

    juce::MidiBuffer chord;
    for (int note : { 24, 36, 48, 60, 72, 84 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

    const auto levels = play (*plugin, 2.0, sampleRate, blockSize, chord);

    // A peak above 0.9 shows the chord really drove the output near full scale, so the ≤ 1.0 bound
    // is tested under load.
    EXPECT_GT (levels.peak, 0.9f);
    EXPECT_LE (levels.peak, 1.0f);
}

TEST_F (EngineInHost, FallsSilentAfterTheNoteOffAndItsRelease)
{
    switchReverbOff();
    play (*plugin, 0.5, sampleRate, blockSize, noteOn (64));

    // The default release is 0.1 s; one more block lets the voice clear itself.
    const auto tail = play (*plugin, 0.1 + 2.0 * blockSize / sampleRate, sampleRate, blockSize, noteOff (64));
    const auto after = play (*plugin, 0.5, sampleRate, blockSize);

    EXPECT_GT (tail.peak, 0.0f);
    // The threshold is 1e-6 rather than exact zero.
    EXPECT_LT (after.peak, 1.0e-6f);
}

TEST (EngineInHostAtEveryRate, NeverProducesNaNOrInfinity)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Loaded with the largest block size used below. Each inner pass then re-prepares the same
        // instance at a smaller or equal size.
        auto plugin = VelorineHost::load (rate, 1024);
        ASSERT_NE (plugin, nullptr);

        for (int blockSize : { 64, 128, 256, 512, 1024 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
            plugin->prepareToPlay (rate, blockSize);

            juce::MidiBuffer chord;
            // The notes span the MIDI range from 0 to 127, both extremes included, at full
            // velocity.
            for (int note : { 0, 21, 60, 96, 120, 127 })
                chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

            juce::MidiBuffer release;
            for (int note : { 0, 21, 60, 96, 120, 127 })
                release.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            const auto held = play (*plugin, 0.3, rate, blockSize, chord);
            const auto tail = play (*plugin, 0.3, rate, blockSize, release);

            EXPECT_TRUE (held.allFinite);
            EXPECT_TRUE (tail.allFinite);
            EXPECT_GT (held.peak, 0.0f);
            // The bound covers both the held chord and its release tail.
            EXPECT_LE (std::max (held.peak, tail.peak), 1.0f);

            // Resources are released before the next block size prepares the same instance again.
            plugin->releaseResources();
        }
    }
}
