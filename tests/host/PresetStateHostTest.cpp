// The plug-in state as a DAW stores and restores it with a project: the host's block wraps the
// component's state, which is the processor's own block followed by the framework's trailer.
#include "HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    // The framework's trailer ends with this 15-byte text; each of its two 64-bit fields takes
    // eight bytes.
    constexpr const char* trailerMagic = "JUCEPrivateData";
    constexpr size_t trailerMagicSize = 15;
    constexpr size_t sizeFieldBytes = 8;

    // Parses the host's block as XML in the processor binary format; the result is null when the
    // bytes are not in that format.
    std::unique_ptr<juce::XmlElement> hostDocument (const juce::MemoryBlock& hostState)
    {
        return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    }

    // A missing document or IComponent element gives an empty block, which splitComponentState
    // then reports as having no trailer.
    juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock component;
        if (auto document = hostDocument (hostState))
            if (auto* element = document->getChildByName ("IComponent"))
                component.fromBase64Encoding (element->getAllSubText());
        return component;
    }

    // Splits the component's state into the processor's block and the framework's trailer
    // (a 64-bit zero, the private data, its 64-bit size and the 15-byte magic).
    std::pair<juce::MemoryBlock, juce::MemoryBlock> splitComponentState (const juce::MemoryBlock& component)
    {
        const auto* bytes = static_cast<const char*> (component.getData());
        const auto size = component.getSize();
        // When size is below 15 this wraps around, but the size check comes first in the condition
        // below, so memcmp never reads with it.
        const auto tail = size - trailerMagicSize;

        // The block must hold the magic and both 64-bit fields, 31 bytes at least, and end with
        // the magic; otherwise the test fails and both halves come back empty.
        if (size < trailerMagicSize + 2 * sizeFieldBytes || std::memcmp (bytes + tail, trailerMagic, trailerMagicSize) != 0)
        {
            ADD_FAILURE() << "the component state has no trailer";
            return {};
        }

        const auto privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + tail - sizeFieldBytes);
        // Example: a 100-byte processor block with 20 bytes of private data gives 151 bytes (100 +
        // 8 + 20 + 8 + 15); tail is 136, and 136 - 8 - 20 - 8 leaves 100.
        const auto processorSize = tail - sizeFieldBytes - privateSize - sizeFieldBytes;
        // The second half starts at the zero field and runs to the end, so appending it to any
        // processor block rebuilds a whole component state.
        return { juce::MemoryBlock (bytes, processorSize), juce::MemoryBlock (bytes + processorSize, size - processorSize) };
    }

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    juce::MemoryBlock processorBlock (juce::AudioPluginInstance& plugin)
    {
        return splitComponentState (componentState (stateOf (plugin))).first;
    }

    std::unique_ptr<juce::XmlElement> processorDocument (juce::AudioPluginInstance& plugin)
    {
        const auto block = processorBlock (plugin);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // Hands the plug-in a host state whose processor block is replaced, the rest kept as saved.
    void restoreProcessorBlock (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
    {
        // The trailer comes from the plug-in's current state, so its private data, such as the
        // bypass, is carried over unchanged.
        const auto saved = stateOf (plugin);
        auto component = block;
        component.append (splitComponentState (componentState (saved)).second.getData(),
                          splitComponentState (componentState (saved)).second.getSize());

        auto document = hostDocument (saved);
        auto* element = document->getChildByName ("IComponent");
        // getAllSubText joins every text child, so leaving the old text in place would decode the
        // old and new Base64 strings as one.
        element->deleteAllTextElements();
        element->addTextElement (component.toBase64Encoding());

        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (*document, hostState);
        // Restored through the hosting layer, the path a DAW takes when it reopens a project.
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    // Uses the binary XML format of the processor block, so the result can replace one.
    juce::MemoryBlock blockFor (const juce::XmlElement& document)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (document, block);
        return block;
    }

    // The normalised values of the plug-in's own parameters, in order, for comparing two
    // instances.
    juce::Array<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        juce::Array<float> values;
        for (auto* parameter : VelorineHost::ownParameters (plugin))
            values.add (parameter->getValue());
        return values;
    }

    // Moves a few parameters away from their defaults, as a user would before saving a project,
    // and marks preset 4 as loaded the way a saved project would carry it.
    void shapeSound (juce::AudioPluginInstance& plugin)
    {
        auto parameters = VelorineHost::ownParameters (plugin);
        parameters[0]->setValueNotifyingHost (0.8f);     // masterLevel
        parameters[6]->setValueNotifyingHost (0.25f);    // cutoffFreq
        parameters[14]->setValueNotifyingHost (0.75f);   // waveform
        parameters[21]->setValueNotifyingHost (1.0f);    // voiceMode

        // The preset index is not a parameter: it goes in as an attribute of the processor's XML,
        // restored through the host path.
        auto document = processorDocument (plugin);
        document->setAttribute ("currentPreset", 4);
        restoreProcessorBlock (plugin, blockFor (*document));
    }

    bool rendersFiniteSound (juce::AudioPluginInstance& plugin)
    {
        // 48 kHz in 512-sample blocks; the eight blocks make 4096 samples, about 85 ms of a held
        // middle C at velocity 100.
        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        bool finite = true;
        for (int block = 0; block < 8; ++block)
        {
            VelorineHost::render (plugin, buffer, midi);
            // Clearing after the first block sends the note-on once; the note is never released
            // within the eight blocks.
            midi.clear();
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    finite = finite && std::isfinite (buffer.getSample (channel, i));
        }

        return finite;
    }
}

TEST (PresetStateInHost, ParametersAndPresetIndexComeBackAndSaveTheSameBytes)
{
    auto original = VelorineHost::load();
    ASSERT_NE (original, nullptr);
    shapeSound (*original);

    const auto saved = stateOf (*original);
    const auto savedBlock = splitComponentState (componentState (saved)).first;
    // The saved processor block must carry the preset index that shapeSound set.
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (savedBlock.getData(), (int) savedBlock.getSize())
                   ->getIntAttribute ("currentPreset"), 4);

    auto reopened = VelorineHost::load();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (valuesOf (*reopened), valuesOf (*original));
    // Compared byte for byte, trailer included: what the reopened instance saves must equal what
    // it was given.
    EXPECT_EQ (componentState (stateOf (*reopened)), componentState (saved));
    EXPECT_TRUE (rendersFiniteSound (*reopened));
}

TEST (PresetStateInHost, DamagedStateLeavesTheInstanceWorkingAsItWas)
{
    auto source = VelorineHost::load();
    ASSERT_NE (source, nullptr);
    // shapeSound never touches parameter 13, so a damaged case that still got applied would move
    // it to 0.9 and show up in the values comparison.
    VelorineHost::ownParameters (*source)[13]->setValueNotifyingHost (0.9f);  // chorusMix
    const auto good = processorBlock (*source);

    // Keeps the first size bytes of the good block: 8 leaves only the binary header, size - 12
    // ends inside the closing tag.
    const auto cut = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };

    juce::MemoryBlock noise (good.getSize());
    // A fixed seed gives the same noise on every run for a block of the same size.
    juce::Random random (7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    const auto withEveryValue = [&good] (const char* value)
    {
        auto document = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) good.getSize());
        for (auto* child : document->getChildIterator())
            child->setAttribute ("value", value);
        document->setAttribute ("currentPreset", 4);
        return blockFor (*document);
    };

    auto otherRoot = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) good.getSize());
    // Still valid binary XML, but its root element is named Preset rather than the processor's own
    // tag.
    otherRoot->setTagName ("Preset");

    struct Case { const char* label; juce::MemoryBlock block; };
    const Case cases[] = {
        { "cut to the header", cut (8) },
        { "cut in the middle", cut (good.getSize() / 2) },
        { "cut inside the closing tag", cut (good.getSize() - 12) },
        { "random bytes", noise },
        { "another root tag", blockFor (*otherRoot) },
        { "every value not a number", withEveryValue ("nan") },
        { "every value infinite", withEveryValue ("-inf") },
    };

    // Each case gets a fresh, shaped instance, so one case cannot affect the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto plugin = VelorineHost::load();
        ASSERT_NE (plugin, nullptr);
        shapeSound (*plugin);
        const auto values = valuesOf (*plugin);

        // Only the processor block is damaged; the host wrapper and the framework's trailer stay
        // as saved.
        restoreProcessorBlock (*plugin, c.block);

        EXPECT_EQ (valuesOf (*plugin), values);
        EXPECT_EQ (processorDocument (*plugin)->getIntAttribute ("currentPreset"), 4);
        EXPECT_TRUE (rendersFiniteSound (*plugin));
    }
}
