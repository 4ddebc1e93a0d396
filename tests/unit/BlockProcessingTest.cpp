/*
 * Tests the processor's block handling, together with the output stage's soft-knee gain, which the
 * OutputStage tests call directly. The fixture starts the JUCE environment, captures standard
 * output and prepares the processor at 44.1 kHz with 512-sample blocks. process fills the buffer
 * with 0.25 before each block, so silence proves that the processor clears it. notes() reads the
 * note of each voice, -1 when it is free. Several tests compare the debug lines the processor
 * prints. VelorineVoice::debugCounter is reset wherever those lines are compared, so the periodic
 * envelope trace stays out of them.
 */
#include "PluginProcessor.h"
#include "engine/OutputStage.h"
#include "JuceEnvironment.h"
#include "StandardOutputCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{
    using Lines = std::vector<std::string>;
    constexpr int blockSize = 512;

    class BlockProcessing : public testing::Test
    {
    protected:
        // Runs after every member is built; the capture is cleared so that lines printed while the
        // processor was built and prepared are not compared.
        BlockProcessing()
        {
            processor.prepareToPlay (44100.0, blockSize);
            output.clear();

            // Keeps the periodic envelope trace out of the lines that the tests compare.
            VelorineVoice::debugCounter = 0;
        }

        // MIDI is taken by value because processBlock may change the buffer it is given.
        juce::AudioBuffer<float> process (juce::MidiBuffer midi, int numChannels = 2, int numSamples = blockSize)
        {
            juce::AudioBuffer<float> buffer (numChannels, numSamples);

            // Whatever the host leaves in the buffer is cleared first.
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, numSamples);

            // The returned buffer shows what the processor wrote over the 0.25 filler.
            processor.processBlock (buffer, midi);
            return buffer;
        }

        juce::AudioBuffer<float> process() { return process (juce::MidiBuffer {}); }

        // One entry per synth voice; the tests expect six.
        std::vector<int> notes() const
        {
            std::vector<int> result;
            for (const auto& voice : processor.synth.voices)
                result.push_back (voice->currentNote);
            return result;
        }

        // Each pair is a message and its sample position in the block; events at the same position
        // keep the order in which they are listed.
        static juce::MidiBuffer midi (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
        {
            juce::MidiBuffer buffer;
            for (const auto& [message, position] : events)
                buffer.addEvent (message, position);
            return buffer;
        }

        // Members are built in declaration order, so the environment and the capture exist before
        // the processor's constructor runs.
        juce::MessageManager& environment = juceEnvironment();
        StandardOutputCapture output;
        VelorineAudioProcessor processor;
    };

    // Exact comparison with zero: any leftover 0.25 or stray tail fails.
    bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (buffer.getSample (channel, i) != 0.0f)
                    return false;
        return true;
    }
}

// Below the knee the gain is 1.2 (0.5 gives 0.6, 0.75 gives 0.9); above it the curve bends so that
// ±1 gives ±0.97311. Huge inputs reach exactly ±1 and never pass it, and the curve is
// odd-symmetric.
TEST (OutputStage, GainWithASoftKneeThatNeverPassesOne)
{
    struct Case { const char* name; float input; float expected; float tolerance; };
    const Case cases[] = {
        { "silence", 0.0f, 0.0f, 0.0f },
        { "below the knee", 0.5f, 0.6f, 1.0e-6f },
        { "just below the knee", 0.75f, 0.9f, 1.0e-6f },
        { "full scale", 1.0f, 0.97311f, 1.0e-5f },
        { "negative full scale", -1.0f, -0.97311f, 1.0e-5f },
        { "very large", 1.0e6f, 1.0f, 0.0f },
        { "very large negative", -1.0e6f, -1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (OutputStage::process (c.input), c.expected, c.tolerance);
    }
}

TEST (OutputStage, IsContinuousAtTheKneeAndMonotonic)
{
    // 0.95 / 1.2 ≈ 0.7917 is the input at which the linear part reaches 0.95, where the knee
    // begins.
    const float kneeInput = 0.95f / 1.2f;
    // Inputs 0.001 % either side of the knee must give outputs within 3e-5, so the curve has no
    // jump there.
    EXPECT_NEAR (OutputStage::process (kneeInput * 0.99999f), OutputStage::process (kneeInput * 1.00001f), 3.0e-5f);

    float previous = OutputStage::process (-4.0f);
    // Steps across -4 to 4 by 0.001; each output must be at least the previous one and never above
    // 1 in size.
    for (float x = -4.0f; x <= 4.0f; x += 0.001f)
    {
        const float y = OutputStage::process (x);
        ASSERT_GE (y, previous) << x;
        ASSERT_LE (std::abs (y), 1.0f) << x;
        previous = y;
    }
}

// The note starts and its 0.1 s release finishes inside one block, leaving every voice free and no
// sound. The log shows the full order: note off, voice stopped, release started, voice cleared.
TEST_F (BlockProcessing, NoteOnAndOffInOneBlockGiveNoSound)
{
    const auto buffer = process (midi ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                         { juce::MidiMessage::noteOff (1, 60), 100 } }));

    EXPECT_TRUE (isSilent (buffer));
    EXPECT_EQ (notes(), std::vector<int> (6, -1));
    EXPECT_EQ (output.lines(), (Lines { "Note OFF received for note: 60",
                                        "VelorineSynth::noteOff called for note: 60",
                                        "Found voice playing note 60, stopping it",
                                        "Starting release phase with 0.1s release time",
                                        "Envelope finished, clearing voice for note 60" }));
}

// Velocity zero on a different channel (3) must still be read as a note off for note 60, putting
// voice 0 into release.
TEST_F (BlockProcessing, NoteOnWithVelocityZeroIsANoteOff)
{
    process (midi ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    output.clear();

    process (midi ({ { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0), 7 } }));

    EXPECT_EQ (output.lines()[0], "Note OFF received for note: 60");
    EXPECT_TRUE (processor.synth.voices[0]->isInRelease);
}

// Both events sit at position 0 with the note off first, so voice 0 is released before voice 1
// takes the new note; both voices then hold 60.
TEST_F (BlockProcessing, NoteOffBeforeANoteOnOfTheSameNoteReleasesTheOldVoiceFirst)
{
    process (midi ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));

    process (midi ({ { juce::MidiMessage::noteOff (1, 60), 0 },
                     { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));

    EXPECT_EQ (notes(), (std::vector<int> { 60, 60, -1, -1, -1, -1 }));
    EXPECT_TRUE (processor.synth.voices[0]->isInRelease);
    EXPECT_FALSE (processor.synth.voices[1]->isInRelease);
}

// A note on at the last sample still makes sample 0 nonzero, so events take effect from the start
// of their block, not at their position.
TEST_F (BlockProcessing, EventsAtTheEndOfABlockSoundFromItsStart)
{
    const auto buffer = process (midi ({ { juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), blockSize - 1 } }));

    EXPECT_NE (buffer.getSample (0, 0), 0.0f);
    EXPECT_NE (buffer.getSample (1, 0), 0.0f);
}

// Controllers 123 and 120 stop every voice at once whatever the channel (5 and 16), logging one
// forced stop per voice for all six. The other messages print nothing and leave the three notes
// playing.
TEST_F (BlockProcessing, AllNotesAndAllSoundOffStopEveryVoiceOnAnyChannel)
{
    struct Case { const char* name; juce::MidiMessage message; bool stops; };
    const Case cases[] = {
        { "all notes off", juce::MidiMessage::controllerEvent (5, 123, 0), true },
        { "all sound off", juce::MidiMessage::controllerEvent (16, 120, 0), true },
        { "sustain pedal", juce::MidiMessage::controllerEvent (1, 64, 127), false },
        { "modulation wheel", juce::MidiMessage::controllerEvent (1, 1, 64), false },
        { "pitch bend", juce::MidiMessage::pitchWheel (1, 0), false },
        { "program change", juce::MidiMessage::programChange (1, 3), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        process (midi ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                         { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0 },
                         { juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0 } }));
        output.clear();
        // Resets the trace counter again, since the chord's block advanced it.
        VelorineVoice::debugCounter = 0;

        process (midi ({ { c.message, 10 } }));

        if (c.stops)
        {
            EXPECT_EQ (output.lines(), (Lines (6, "Force stopping voice immediately")));
            EXPECT_EQ (notes(), std::vector<int> (6, -1));
        }
        else
        {
            EXPECT_TRUE (output.lines().empty());
            EXPECT_EQ (notes(), (std::vector<int> { 60, 64, 67, -1, -1, -1 }));
        }

        // Clears the voices before the next case, whether or not this case stopped them.
        process (midi ({ { juce::MidiMessage::allNotesOff (1), 0 } }));
    }
}

TEST_F (BlockProcessing, OnScreenKeyboardNotesAreMergedIntoTheBlock)
{
    // The on-screen keyboard's note is merged into the next block although the block's MIDI is
    // empty.
    processor.keyboardState.noteOn (1, 62, 0.8f);
    process();

    EXPECT_EQ (processor.synth.voices[0]->currentNote, 62);
    // Velocity 0.8 is scaled to 0.8 × 127 = 101.6 and reaches the voice as 102.
    EXPECT_EQ (processor.synth.voices[0]->velocity, 102.0f);
}

// The first block starts the note and the second lets it sound; the single channel must carry
// signal within full scale.
TEST_F (BlockProcessing, OneChannelBufferTakesTheVoicesLeftShare)
{
    process (midi ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }), 1);
    const auto buffer = process (juce::MidiBuffer {}, 1);

    EXPECT_GT (buffer.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_LE (buffer.getMagnitude (0, 0, blockSize), 1.0f);
}

TEST_F (BlockProcessing, LoudChordsStayWithinFullScale)
{
    // The dry chord alone, so that the random start phases cannot keep it below the knee.
    processor.parameters.getParameter ("reverbEnabled")->setValueNotifyingHost (0.0f);
    processor.parameters.getParameter ("filterEnabled")->setValueNotifyingHost (0.0f);
    processor.parameters.getParameter ("masterLevel")->setValueNotifyingHost (1.0f);
    process (midi ({ { juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0 },
                     { juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127), 0 },
                     { juce::MidiMessage::noteOn (1, 55, (juce::uint8) 127), 0 },
                     { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0 },
                     { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), 0 },
                     { juce::MidiMessage::noteOn (1, 67, (juce::uint8) 127), 0 } }));

    float loudest = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        const auto buffer = process();
        loudest = std::max ({ loudest, buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize) });
    }

    EXPECT_GT (loudest, 0.95f);
    EXPECT_LE (loudest, 1.0f);
}

// Sets the processor's stored switch values opposite to the parameters, so the checks prove that
// prepareToPlay reads the parameters again. It must also hand the new rate to the synth and to
// each voice.
TEST_F (BlockProcessing, PreparationHandsTheRateToTheEngineAndReadsTheSwitches)
{
    processor.parameters.getParameter ("chorusEnabled")->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter ("reverbEnabled")->setValueNotifyingHost (0.0f);
    processor.parameters.getParameter ("reverbMix")->setValueNotifyingHost (0.25f);
    processor.chorusEnabled = false;
    processor.reverbEnabled = true;
    processor.reverbMix = 0.5f;

    processor.prepareToPlay (96000.0, 256);

    EXPECT_EQ (processor.synth.getSampleRate(), 96000.0);
    for (const auto& voice : processor.synth.voices)
        EXPECT_EQ (voice->sampleRate, 96000.0f);

    EXPECT_TRUE (processor.chorusEnabled);
    EXPECT_FALSE (processor.reverbEnabled);
    EXPECT_FLOAT_EQ (processor.reverbMix, 0.25f);
}

// Holds a six-note chord for 40 blocks with the chorus on, then releases it and runs 1300 blocks
// (1300 × 512 / 44100 ≈ 15.1 s). No output sample may be nonzero and below FLT_MIN, and the final
// block must be all zeros.
TEST_F (BlockProcessing, ReleasedTailFadesToZeroWithoutSubnormalValues)
{
    processor.parameters.getParameter ("chorusEnabled")->setValueNotifyingHost (1.0f);
    const int chord[] = { 48, 55, 60, 64, 67, 72 };

    juce::MidiBuffer on;
    juce::MidiBuffer off;
    for (auto note : chord)
    {
        on.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    }

    process (on);
    // Forty blocks, about 0.46 s, let the voices and the effects build up a tail before the
    // release.
    for (int block = 0; block < 40; ++block)
        process();
    process (off);

    // Some fifteen seconds: the reverb's and the chorus's tail falls below 1e-38 on the way.
    constexpr int tailBlocks = 1300;
    int subnormalSamples = 0;
    juce::AudioBuffer<float> last;

    for (int block = 0; block < tailBlocks; ++block)
    {
        last = process();

        for (int channel = 0; channel < last.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (const auto sample = last.getSample (channel, i); sample != 0.0f && std::abs (sample) < FLT_MIN)
                    ++subnormalSamples;
    }

    EXPECT_EQ (subnormalSamples, 0);
    EXPECT_TRUE (isSilent (last));
}

// After a block has run, FLT_MIN × 0.25 is subnormal and must stay nonzero; a flush-to-zero mode
// left on after the block would round it to 0.
TEST_F (BlockProcessing, LeavesTheHostsSubnormalValuesAlone)
{
    process (midi ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    process();

    // The flush to zero lasts only as long as the block: the host's own arithmetic keeps its
    // smallest values.
    volatile float smallestNormal = FLT_MIN;
    EXPECT_GT (smallestNormal * 0.25f, 0.0f);
}
