// The plug-in driven the way a demanding host drives it, through JUCE's VST3 hosting: random
// settings saved and restored, automation every 32 samples while notes play, every common rate and
// block size with a block larger than announced, and parameters set from the message thread while
// another thread renders. Every output sample must be one a listener can be handed: finite, not
// subnormal, within full scale.
#include "HostStress.h"

#include <gtest/gtest.h>

using namespace HostStress;

namespace
{
    constexpr int bypassIndex = 22;

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }

    void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
    {
        instance.setStateInformation (state.getData(), (int) state.getSize());
    }

    // The host hands edits made outside processing to the plug-in with the next block.
    void deliverEdits (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, instance.getBlockSize());
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }
}

// A host sees the values it set, while the plug-in holds them on its parameters' grids; after a
// restore the host reads the plug-in's own values back. So the second restore is the one whose
// values can be compared one by one, and the bytes show that the first one brought everything.
TEST (HostStress, RandomSettingsComeBackWithEveryValueAndTheSameStateBytes)
{
    constexpr int rounds = 6;
    juce::Random random (20261214);

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        auto original = loadPrepared (48000.0, 512);
        ASSERT_NE (original, nullptr);

        for (int i = 0; i <= bypassIndex; ++i)
            original->getParameters()[i]->setValueNotifyingHost (randomValue (random));
        deliverEdits (*original);

        const auto saved = stateOf (*original);
        auto restored = loadPrepared (48000.0, 512);
        ASSERT_NE (restored, nullptr);
        restore (*restored, saved);

        EXPECT_EQ (stateOf (*restored), saved);
        EXPECT_EQ (stateOf (*original), saved);

        auto again = loadPrepared (48000.0, 512);
        ASSERT_NE (again, nullptr);
        restore (*again, stateOf (*restored));

        for (int i = 0; i <= bypassIndex; ++i)
        {
            SCOPED_TRACE (restored->getParameters()[i]->getName (64));
            EXPECT_EQ (again->getParameters()[i]->getValue(), restored->getParameters()[i]->getValue());
        }

        EXPECT_EQ (stateOf (*again), saved);
    }
}

TEST (HostStress, AutomationEvery32SamplesWhileNotesPlay)
{
    constexpr int automationInterval = 32;
    constexpr double seconds = 1.5;
    constexpr double sampleRate = 48000.0;

    auto instance = loadPrepared (sampleRate, 512);
    ASSERT_NE (instance, nullptr);

    juce::Random random (7);
    Performer performer (random);
    Automation automation (*instance, random);
    OutputCheck check;
    juce::AudioBuffer<float> buffer (2, automationInterval);

    for (int block = 0; block < (int) (seconds * sampleRate) / automationInterval; ++block)
    {
        automation.step();
        auto midi = performer.nextBlock();
        instance->processBlock (buffer, midi);
        check.add (buffer);
    }

    EXPECT_EQ (check.badSamples, 0) << check.describeFirstBad();
    EXPECT_GT (check.peak, 0.0f);
}

TEST (HostStress, EveryRateAndBlockSizeWithABlockLargerThanAnnounced)
{
    constexpr double secondsPerSize = 0.2;
    juce::Random random (44);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto instance = loadPrepared (rate, 1024);
        ASSERT_NE (instance, nullptr);

        for (int blockSize : { 64, 128, 256, 512, 1024 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            instance->releaseResources();
            instance->prepareToPlay (rate, blockSize);

            for (auto* parameter : VelorineHost::ownParameters (*instance))
                parameter->setValueNotifyingHost (randomValue (random));

            Performer performer (random);
            OutputCheck check;
            juce::AudioBuffer<float> buffer (2, blockSize);

            for (int block = 0; block < (int) (secondsPerSize * rate) / blockSize; ++block)
            {
                auto midi = performer.nextBlock();
                instance->processBlock (buffer, midi);
                check.add (buffer);
            }

            // Hosts are to stay within the announced size; some do not.
            juce::AudioBuffer<float> larger (2, 2 * blockSize + 17);
            auto midi = performer.nextBlock();
            instance->processBlock (larger, midi);
            check.add (larger);

            instance->processBlock (buffer, midi);
            check.add (buffer);

            EXPECT_EQ (check.badSamples, 0) << check.describeFirstBad();
        }
    }
}

TEST (HostStress, AReverbTailDiesAwayWithoutSubnormalSamples)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double heldSeconds = 0.3;
    constexpr double tailSeconds = 6.0;

    auto instance = loadPrepared (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);

    // The shortest reverb and release reach the smallest levels soonest.
    auto& reverbDecay = *instance->getParameters()[20];
    reverbDecay.setValueNotifyingHost (0.0f);
    auto& release = *instance->getParameters()[5];
    release.setValueNotifyingHost (0.0f);

    OutputCheck check;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);

    for (int block = 0; block < (int) ((heldSeconds + tailSeconds) * sampleRate) / blockSize; ++block)
    {
        if (block == (int) (heldSeconds * sampleRate) / blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (1, 57), 0);

        instance->processBlock (buffer, midi);
        midi.clear();
        check.add (buffer);
    }

    EXPECT_EQ (check.badSamples, 0) << check.describeFirstBad();
}

TEST (HostStress, ParametersSetFromTheMessageThreadWhileBlocksRender)
{
    constexpr int edits = 400;
    auto instance = loadPrepared (48000.0, 256);
    ASSERT_NE (instance, nullptr);

    juce::Random random (99);
    const auto parameters = VelorineHost::ownParameters (*instance);
    {
        AudioThread audio (*instance, 256);

        for (int edit = 0; edit < edits; ++edit)
        {
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (randomValue (random));

            if (edit % 20 == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        // The start of every range lies on its parameter's grid, so it comes back exactly.
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (0.0f);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        audio.stop();

        EXPECT_GT (audio.blocksRendered(), 0);
        EXPECT_EQ (audio.check().badSamples, 0) << audio.check().describeFirstBad();
    }

    // The last edits reach the plug-in whole.
    deliverEdits (*instance);
    const auto saved = stateOf (*instance);
    auto restored = loadPrepared (48000.0, 256);
    ASSERT_NE (restored, nullptr);
    restore (*restored, saved);

    for (auto* parameter : VelorineHost::ownParameters (*restored))
    {
        SCOPED_TRACE (parameter->getName (64));
        EXPECT_EQ (parameter->getValue(), 0.0f);
    }
}
