/*
 * Checks how the processor saves and restores its state. The state is an XML tree of parameters
 * with a currentPreset attribute, stored as the framework's binary block. Tests cover the round
 * trip into a new processor, how the preset index is read, what happens to unknown, missing and
 * non-finite values, and that unreadable blocks leave everything as it was. Small helpers convert
 * between processor, block and text; the fixture and the parameter lookup come from
 * PresetTestSupport.
 */
#include "PresetTestSupport.h"

#include <cmath>

using namespace PresetTestSupport;

namespace
{
    class PluginState : public PresetTest {};

    juce::MemoryBlock stateOf (VelorineAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    void restore (VelorineAudioProcessor& processor, const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    juce::String textOf (const juce::MemoryBlock& state)
    {
        // The framework's binary form puts 8 header bytes before the UTF-8 text and a zero byte
        // after it, so 8 bytes are skipped and 9 are dropped from the length.
        return juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, (int) state.getSize() - 9);
    }

    juce::MemoryBlock blockWithText (const juce::String& document)
    {
        juce::MemoryBlock state;
        // Wraps parsed text in the framework's binary header, as a host would hand it back; the
        // text must parse.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (document), state);
        return state;
    }

    juce::Array<float> valuesOf (VelorineAudioProcessor& processor)
    {
        juce::Array<float> values;
        for (auto* p : processor.getParameters())
            values.add (p->getValue());
        return values;
    }
}

TEST_F (PluginState, FreshInstanceWritesTheTreeWithNoPresetLoaded)
{
    VelorineAudioProcessor processor;
    const auto state = stateOf (processor);
    const auto text = textOf (state);

    // The tree is written on one line after the declaration, with -1 meaning no preset. It starts
    // with ampAttack because children follow id order, not layout order.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters currentPreset=\"-1\"><PARAM id=\"ampAttack\""));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // currentPreset is the root's only attribute.
    EXPECT_EQ (xml->getNumAttributes(), 1);

    const juce::StringArray sortedIDs { "ampAttack", "ampDecay", "ampRelease", "ampSustain", "chorusDepth", "chorusEnabled",
                                        "chorusMix", "chorusRate", "cutoffFreq", "filterEnabled", "filterResonance",
                                        "filterType", "masterLevel", "reverbDecay", "reverbEnabled", "reverbMix",
                                        "tremoloDepth", "tremoloEnabled", "tremoloFreq", "unisonAmount", "voiceMode",
                                        "waveform" };
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
        ids.add (child->getStringAttribute ("id"));
    EXPECT_EQ (ids, sortedIDs);
}

TEST_F (PluginState, RoundTripBringsBackParametersAndPresetIndexWithoutLoading)
{
    // Preset 7 is loaded and one parameter is moved afterwards, so the saved values differ from
    // the preset's.
    VelorineAudioProcessor original;
    original.presetManager.loadPreset (7);
    parameter (original, "chorusMix").setValueNotifyingHost (0.33f);
    const auto saved = stateOf (original);

    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())->getIntAttribute ("currentPreset"), 7);

    VelorineAudioProcessor restored;
    CapturedOutput output;
    // Output is captured only around the restore, which must not load the preset. Index 7 and the
    // exact parameter values come back, and the restored instance writes the same bytes.
    restore (restored, saved);

    EXPECT_FALSE (output.lines().joinIntoString ("\n").contains ("loadPreset"));
    EXPECT_EQ (restored.presetManager.getCurrentPresetIndex(), 7);
    EXPECT_EQ (valuesOf (restored), valuesOf (original));
    EXPECT_EQ (stateOf (restored), saved);
}

TEST_F (PluginState, PresetIndexIsReadTheWayTheFrameworkReadsIntegers)
{
    struct Case { const char* label; const char* attribute; int expected; };
    // Each case starts at index 4 and restores a tree whose reverbMix of 0.25 applies whatever the
    // attribute holds. For example, " 3a" gives 3 and "x5" gives 0, while the missing and the last
    // attribute keep 4.
    const Case cases[] = {
        { "an index past the list", " currentPreset=\"70\"", 70 },
        { "text starting with a letter", " currentPreset=\"x5\"", 0 },
        { "a blank, a digit and a letter", " currentPreset=\" 3a\"", 3 },
        { "no attribute keeps the index", "", 4 },
        { "leading zeros", " currentPreset=\"000000000000002\"", 2 },
        { "a number too long for an int keeps the index", " currentPreset=\"-2147483648\"", 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        VelorineAudioProcessor processor;
        processor.presetManager.setCurrentPresetIndex (4);

        restore (processor, blockWithText (juce::String ("<Parameters") + c.attribute
                                           + "><PARAM id=\"reverbMix\" value=\"0.25\"/></Parameters>"));

        EXPECT_EQ (processor.presetManager.getCurrentPresetIndex(), c.expected);
        EXPECT_FLOAT_EQ (parameter (processor, "reverbMix").getValue(), 0.25f);
        // Restoring never changes the list of ten presets.
        EXPECT_EQ (processor.presetManager.presets.size(), 10u);
    }
}

TEST_F (PluginState, RestoredIndexPastTheListIsWrittenAgain)
{
    VelorineAudioProcessor processor;
    // Index 70 is kept although no preset has it, and it is saved back unchanged.
    restore (processor, blockWithText ("<Parameters currentPreset=\"70\"/>"));
    const auto saved = stateOf (processor);

    EXPECT_FALSE (processor.presetManager.isValidIndex (processor.presetManager.getCurrentPresetIndex()));
    EXPECT_TRUE (textOf (saved).contains ("<Parameters currentPreset=\"70\">"));
}

TEST_F (PluginState, UnknownParametersStayAndMissingOnesKeepTheirValues)
{
    VelorineAudioProcessor processor;
    parameter (processor, "cutoffFreq").setValueNotifyingHost (0.2f);
    const auto cutoff = parameter (processor, "cutoffFreq").getValue();

    // The restored tree has an extra root attribute, an unknown PARAM and only ampDecay among the
    // known ids. Values are plain, so value 2 gives get() of 2.0.
    restore (processor, blockWithText ("<Parameters currentPreset=\"2\" extra=\"kept\"><PARAM id=\"vintage\" value=\"3\"/>"
                                       "<PARAM id=\"ampDecay\" value=\"2\"/></Parameters>"));
    const auto text = textOf (stateOf (processor));

    EXPECT_EQ (parameter (processor, "cutoffFreq").getValue(), cutoff);
    EXPECT_FLOAT_EQ (dynamic_cast<juce::AudioParameterFloat&> (parameter (processor, "ampDecay")).get(), 2.0f);
    // The saved text keeps the unknown attribute and child in their order and appends the missing
    // parameters after them, starting with ampAttack.
    EXPECT_TRUE (text.contains ("<Parameters currentPreset=\"2\" extra=\"kept\"><PARAM id=\"vintage\" value=\"3\"/>"
                                "<PARAM id=\"ampDecay\" value=\"2\"/><PARAM id=\"ampAttack\"")) << text;
}

TEST_F (PluginState, UnreadableBlocksChangeNothing)
{
    VelorineAudioProcessor source;
    parameter (source, "chorusDepth").setValueNotifyingHost (0.8f);
    const auto good = stateOf (source);

    // Returns a prefix of the good block with the given size.
    const auto truncated = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    juce::MemoryBlock randomBytes (good.getSize());
    juce::Random random (42);
    for (size_t i = 0; i < randomBytes.getSize(); ++i)
        randomBytes[i] = (char) random.nextInt (256);

    struct Case { const char* label; juce::MemoryBlock block; };
    // Cases cover cuts at several points, random bytes, random bytes behind the four magic bytes,
    // and a well-formed tree with another root tag.
    const Case cases[] = {
        { "four bytes", truncated (4) },
        { "just the header", truncated (9) },
        { "cut in the declaration", truncated (30) },
        { "cut in the middle", truncated (good.getSize() / 2) },
        { "cut before the closing tag", truncated (good.getSize() - 12) },
        { "random bytes", randomBytes },
        { "random bytes after the magic", [&] { auto b = randomBytes; b.copyFrom ("VC2!", 0, 4); return b; }() },
        { "another root tag", blockWithText ("<Preset currentPreset=\"3\"><PARAM id=\"chorusDepth\" value=\"0.1\"/></Preset>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        VelorineAudioProcessor processor;
        processor.presetManager.setCurrentPresetIndex (5);
        parameter (processor, "chorusDepth").setValueNotifyingHost (0.4f);
        const auto before = stateOf (processor);

        restore (processor, c.block);

        // After any of these, the state must be byte-for-byte the same and the index still 5.
        EXPECT_EQ (stateOf (processor), before);
        EXPECT_EQ (processor.presetManager.getCurrentPresetIndex(), 5);
    }
}

TEST_F (PluginState, ValuesThatAreNotFiniteOrNotReadableAreNotApplied)
{
    // 1e39 is beyond float's largest finite value, about 3.4e38.
    for (const char* bad : { "nan", "inf", "-inf", "1e39", "1e-2147483648" })
    {
        SCOPED_TRACE (bad);
        VelorineAudioProcessor processor;
        parameter (processor, "masterLevel").setValueNotifyingHost (0.75f);
        parameter (processor, "ampSustain").setValueNotifyingHost (0.75f);
        const auto sustain = parameter (processor, "ampSustain").getValue();

        // masterLevel and the unknown vintage get the bad value, reverbDecay gets a good one, and
        // ampSustain is absent.
        restore (processor, blockWithText (juce::String ("<Parameters currentPreset=\"1\"><PARAM id=\"masterLevel\" value=\"")
                                           + bad + "\"/><PARAM id=\"reverbDecay\" value=\"5\"/><PARAM id=\"vintage\" value=\""
                                           + bad + "\"/></Parameters>"));

        // A bad value is skipped without blocking the rest: masterLevel keeps 0.75, the absent
        // sustain keeps its value, reverbDecay becomes 5 and the index becomes 1.
        EXPECT_FLOAT_EQ (parameter (processor, "masterLevel").getValue(), 0.75f);
        EXPECT_EQ (parameter (processor, "ampSustain").getValue(), sustain);
        EXPECT_FLOAT_EQ (dynamic_cast<juce::AudioParameterFloat&> (parameter (processor, "reverbDecay")).get(), 5.0f);
        EXPECT_EQ (processor.presetManager.getCurrentPresetIndex(), 1);

        const auto saved = juce::parseXML (textOf (stateOf (processor)));
        // Every saved child, the unknown one included, must hold a finite value.
        for (auto* child : saved->getChildIterator())
            EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value"))) << child->getStringAttribute ("id");
    }
}

TEST_F (PluginState, RestoredVoiceModeReachesTheEngine)
{
    VelorineAudioProcessor processor;

    // A voice mode restored from state must switch the synth, though construction does not push
    // it.
    restore (processor, blockWithText ("<Parameters currentPreset=\"-1\"><PARAM id=\"voiceMode\" value=\"1\"/></Parameters>"));

    EXPECT_TRUE (processor.synth.isMonophonic());
}
