// The editor under a demanding host: opened and closed while the host's audio thread renders and
// automates, and the state restored from another thread while the editor is open. Needs an X
// display: the test command runs these under a virtual X server.
#include "HostStress.h"
#include "JuceEnvironment.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

using namespace HostStress;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    void runMessageLoopFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // An editor in a window of the host's own, as a DAW shows it.
    std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& instance)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

        if (editor != nullptr)
        {
            editor->setTopLeftPosition (20, 20);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        return editor;
    }

    juce::MemoryBlock stateWithRandomSettings (juce::Random& random)
    {
        auto source = loadPrepared (sampleRate, blockSize);

        for (auto* parameter : VelorineHost::ownParameters (*source))
            parameter->setValueNotifyingHost (randomValue (random));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        source->processBlock (buffer, midi);

        juce::MemoryBlock state;
        source->getStateInformation (state);
        return state;
    }

    class EditorStress : public testing::Test
    {
    protected:
        void SetUp() override
        {
            juceEnvironment();
            XDisplay::installForgivingErrorHandler();
            instance = loadPrepared (sampleRate, blockSize);
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (instance->hasEditor());
        }

        void TearDown() override
        {
            runMessageLoopFor (50);
            instance.reset();
        }

        std::unique_ptr<juce::AudioPluginInstance> instance;
    };
}

TEST_F (EditorStress, OpenedAndClosedWhileTheAudioThreadRendersAndAutomates)
{
    constexpr int openings = 8;
    AudioThread audio (*instance, blockSize, true);

    for (int opening = 0; opening < openings; ++opening)
    {
        auto editor = openEditor (*instance);
        ASSERT_NE (editor, nullptr);
        runMessageLoopFor (120);
        editor.reset();
        runMessageLoopFor (30);
    }

    audio.stop();
    EXPECT_GT (audio.blocksRendered(), 0);
    EXPECT_EQ (audio.check().badSamples, 0) << audio.check().describeFirstBad();
}

TEST_F (EditorStress, StateRestoredFromAnotherThreadWhileTheEditorIsOpen)
{
    constexpr int restores = 12;
    juce::Random random (3);
    const juce::MemoryBlock states[] = { stateWithRandomSettings (random), stateWithRandomSettings (random),
                                         stateWithRandomSettings (random) };

    auto editor = openEditor (*instance);
    ASSERT_NE (editor, nullptr);
    runMessageLoopFor (100);

    AudioThread audio (*instance, blockSize);
    std::atomic<bool> restoring { true };
    const auto& last = states[(restores - 1) % std::size (states)];

    // The framework's host locks the message thread for a restore from another thread, so this
    // thread keeps the message loop running until the other is done.
    std::thread restorer ([&]
    {
        for (int restore = 0; restore < restores; ++restore)
        {
            const auto& state = states[restore % std::size (states)];
            instance->setStateInformation (state.getData(), (int) state.getSize());
        }

        restoring = false;
    });

    while (restoring.load())
        runMessageLoopFor (10);

    restorer.join();
    runMessageLoopFor (100);
    audio.stop();
    editor.reset();

    EXPECT_GT (audio.blocksRendered(), 0);
    EXPECT_EQ (audio.check().badSamples, 0) << audio.check().describeFirstBad();

    // The last restore is the one that holds.
    juce::MemoryBlock now;
    instance->getStateInformation (now);
    EXPECT_EQ (now, last);
}
