/*
 * Checks the processor's fixed answers to the host: its identity as a MIDI instrument, a single
 * program, the output layouts it accepts, and how its state block is written and read back. Each
 * test runs on a fresh processor from the fixture, after the JUCE environment is set up. The state
 * tests build blocks with the library's XML-to-binary helper. They confirm that unreadable or
 * mismatched blocks leave a parameter where it was, while a root tag that differs only in letter
 * case is still restored.
 */
#include "PluginProcessor.h"
#include "JuceEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    class Processor : public testing::Test
    {
    protected:
        void SetUp() override { juceEnvironment(); }

        VelorineAudioProcessor processor;
    };

    // Builds a layout with one output bus and no input bus, so each case differs only in what the
    // test adds.
    juce::AudioProcessor::BusesLayout layoutWithOutput (const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (output);
        return layout;
    }
}

TEST_F (Processor, IdentifiesItselfAsAMidiInstrument)
{
    EXPECT_EQ (processor.getName(), "Velorine");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST_F (Processor, OffersOneUnnamedProgram)
{
    // There is only one program, so selecting program 3 is expected to change nothing, and any
    // index gives an empty name.
    processor.setCurrentProgram (3);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (5), "");
}

TEST_F (Processor, AcceptsMonoOrStereoOutputWhateverTheInput)
{
    struct Case { const char* name; juce::AudioProcessor::BusesLayout layout; bool accepted; };

    auto stereoWithInput = layoutWithOutput (juce::AudioChannelSet::stereo());
    stereoWithInput.inputBuses.add (juce::AudioChannelSet::stereo());

    // Acceptance depends only on the output: mono and stereo pass, with or without a stereo input.
    // A 5.1 output, a disabled output and a layout with no buses at all are refused.
    const Case cases[] = {
        { "mono", layoutWithOutput (juce::AudioChannelSet::mono()), true },
        { "stereo", layoutWithOutput (juce::AudioChannelSet::stereo()), true },
        { "stereo with an input bus", stereoWithInput, true },
        { "5.1", layoutWithOutput (juce::AudioChannelSet::create5point1()), false },
        { "disabled output", layoutWithOutput (juce::AudioChannelSet::disabled()), false },
        { "no output bus", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.accepted);
    }
}

TEST_F (Processor, StateBlockIsTheParameterTreeAsXml)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // Expected block layout: four magic bytes, a little-endian 32-bit length, the XML text and a
    // closing zero byte. That is 4 + 4 + 1 = 9 bytes of framing, so the stored length is the size
    // minus 9, and a size above 9 means some text is present.
    ASSERT_GT (state.getSize(), 9u);
    EXPECT_EQ (std::memcmp (state.getData(), "VC2!", 4), 0);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.getData()) + 4), state.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (state.getData())[state.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    // One child element per parameter in the tree, 22 in all.
    EXPECT_EQ (xml->getNumChildElements(), 22);
}

TEST_F (Processor, IgnoresStateItCannotRead)
{
    auto& master = *processor.parameters.getParameter ("masterLevel");
    // Sets a known normalised value that any successful restore would overwrite; every case below
    // must leave it at 0.25.
    master.setValueNotifyingHost (0.25f);

    // Readable XML whose parameter would set masterLevel if the root tag were accepted, so the
    // root name alone causes the rejection.
    const auto otherRoot = juce::String ("<Preset><PARAM id=\"masterLevel\" value=\"5\"/></Preset>");
    juce::MemoryBlock wrongRoot;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (otherRoot), wrongRoot);

    // The eight-byte block ends right after the length field; the nine-byte block stores a length
    // of zero followed only by the terminator.
    const char shortBlock[] = { 'V', 'C', '2', '!', 0, 0, 0, 0 };
    const char noText[] = { 'V', 'C', '2', '!', 0, 0, 0, 0, 0 };
    const char randomBytes[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

    struct Case { const char* name; const void* data; int size; };
    const Case cases[] = {
        { "eight bytes", shortBlock, (int) sizeof (shortBlock) },
        { "zero stored length", noText, (int) sizeof (noText) },
        { "random bytes", randomBytes, (int) sizeof (randomBytes) },
        { "another root tag", wrongRoot.getData(), (int) wrongRoot.getSize() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.setStateInformation (c.data, c.size);
        EXPECT_FLOAT_EQ (master.getValue(), 0.25f);
    }
}

TEST_F (Processor, RestoresStateWhoseRootTagDiffersOnlyInCase)
{
    // Lowercase root tag; voiceMode reading 1 afterwards shows the block was applied rather than
    // skipped as in the test above.
    const auto document = juce::String ("<parameters><PARAM id=\"voiceMode\" value=\"1\"/></parameters>");
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (document), state);

    processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_FLOAT_EQ (processor.parameters.getParameter ("voiceMode")->getValue(), 1.0f);
}
