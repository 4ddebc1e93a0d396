/*
 * Supplies what the stress tests combine: a prepared instance, random normalised values, a note
 * player, parameter automation, a per-sample output check and a rendering thread. Performer and
 * Automation hold one juce::Random by reference, so when they share it the order of their calls
 * shapes what each draws. AudioThread renders from its constructor on, filling its OutputCheck on
 * its own thread until stop() joins it.
 */
#include "HostStress.h"

#include <gtest/gtest.h>

#include <cmath>

namespace HostStress
{
    namespace
    {
        constexpr int lowestNote = 36;
        constexpr int noteRange = 48;
        constexpr int mostNotesHeld = 8;
        constexpr float automationStepSize = 0.02f;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPrepared (double sampleRate, int blockSize)
    {
        auto instance = VelorineHost::load (sampleRate, blockSize);

        if (instance != nullptr)
            instance->prepareToPlay (sampleRate, blockSize);

        return instance;
    }

    float randomValue (juce::Random& random)
    {
        switch (random.nextInt (4))
        {
            case 0:  return 0.0f;
            case 1:  return 1.0f;
            default: return random.nextFloat();
        }
    }

    void OutputCheck::add (const juce::AudioBuffer<float>& buffer)
    {
        // samplesSeen counts frames, not channel samples: a 512-frame stereo block adds 512, so
        // firstBadAt is a frame index.
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++samplesSeen)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto sample = buffer.getSample (channel, i);
                const bool clean = std::isfinite (sample) && std::fpclassify (sample) != FP_SUBNORMAL
                                && std::abs (sample) <= 1.0f;

                // The post-increment compares the count before this sample, so only the first bad
                // sample sets firstBad and firstBadAt.
                if (! clean && badSamples++ == 0)
                {
                    firstBad = sample;
                    firstBadAt = samplesSeen;
                }

                if (std::isfinite (sample))
                    peak = std::max (peak, std::abs (sample));
            }
        }
    }

    juce::String OutputCheck::describeFirstBad() const
    {
        if (badSamples == 0)
            return {};

        return juce::String (badSamples) + " bad samples, the first " + juce::String (firstBad, 50)
             + " at frame " + juce::String (firstBadAt);
    }

    juce::MidiBuffer Performer::nextBlock()
    {
        juce::MidiBuffer midi;
        constexpr int oneBlockIn = 8;

        // About one block in eight carries an event, always a single note-on or note-off at offset
        // 0.
        if (random.nextInt (oneBlockIn) != 0)
            return midi;

        // With nothing held a note always starts, and with eight held one always stops, so the
        // else branch never picks from an empty list. Notes fall in 36 to 83.
        if (held.size() < mostNotesHeld && (held.isEmpty() || random.nextBool()))
        {
            const auto note = lowestNote + random.nextInt (noteRange);
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), 0);
            held.add (note);
        }
        else
        {
            const auto index = random.nextInt (held.size());
            midi.addEvent (juce::MidiMessage::noteOff (1, held[index]), 0);
            held.remove (index);
        }

        return midi;
    }

    Automation::Automation (juce::AudioPluginInstance& instance, juce::Random& randomToUse)
        : parameters (VelorineHost::ownParameters (instance)), random (randomToUse)
    {
        for (auto* parameter : parameters)
            values.add (parameter->getValue());
    }

    void Automation::step()
    {
        constexpr int oneJumpIn = 50;

        for (int i = 0; i < parameters.size(); ++i)
        {
            // One step in 50 a parameter jumps to a random value. Otherwise it drifts by up to
            // ±0.02 from the last value set here, then is clamped: 0.99 plus 0.02 gives 1.0.
            const auto next = random.nextInt (oneJumpIn) == 0
                                ? randomValue (random)
                                : juce::jlimit (0.0f, 1.0f, values[i] + (random.nextFloat() * 2.0f - 1.0f) * automationStepSize);
            values.set (i, next);
            parameters[i]->setValueNotifyingHost (next);
        }
    }

    // thread is declared after keepRunning, rendered and output, so those are constructed before
    // the thread starts and run can use them.
    AudioThread::AudioThread (juce::AudioPluginInstance& instance, int blockSize, bool automate)
        : thread ([this, &instance, blockSize, automate] { run (instance, blockSize, automate); })
    {
    }

    AudioThread::~AudioThread()
    {
        stop();
    }

    void AudioThread::stop()
    {
        // The flag is read only between blocks, so the block in progress finishes before join
        // returns; joinable makes a second stop a no-op.
        keepRunning = false;

        if (thread.joinable())
            thread.join();
    }

    void AudioThread::run (juce::AudioPluginInstance& instance, int blockSize, bool automate)
    {
        juce::Random random (rendered.load() + 5);
        Performer performer (random);
        std::unique_ptr<Automation> automation;

        if (automate)
            automation = std::make_unique<Automation> (instance, random);

        juce::AudioBuffer<float> buffer (2, blockSize);

        while (keepRunning.load())
        {
            if (automation != nullptr)
                automation->step();

            auto midi = performer.nextBlock();
            instance.processBlock (buffer, midi);
            output.add (buffer);
            ++rendered;
        }
    }
}
