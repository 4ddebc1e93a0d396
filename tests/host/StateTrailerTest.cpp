// A corrupted project hands the component a damaged state block. The framework's wrapper appends
// a trailer of its own to our state (a 64-bit zero, its private data with the bypass state, the
// data's 64-bit size and the text "JUCEPrivateData") and reads it back before our code runs, so
// damaged trailers are fed here through the raw IComponent::setState, as a host would.
#include "RawVst3.h"

#include "JuceEnvironment.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace RawVst3;

namespace
{
    // The same 15 characters end the trailer and name the type of the private ValueTree.
    constexpr const char* trailerIdentifier = "JUCEPrivateData";
    // The trailer's fixed part: 15 bytes of identifier plus the zero and the size field, eight
    // bytes each, 31 in all.
    constexpr size_t trailerOverhead = 15 + 2 * sizeof (juce::uint64);
    // The level a fresh instance saves and the one the restore tests write differ, so a restore
    // that changes nothing shows up.
    constexpr float defaultMasterLevel = 1.0f;
    constexpr float restoredMasterLevel = -6.5f;

    // A processor block holding only currentPreset -1 and masterLevel, in the binary XML format
    // the processor reads.
    juce::MemoryBlock processorState (float masterLevel)
    {
        juce::XmlElement xml ("Parameters");
        xml.setAttribute ("currentPreset", -1);
        auto* parameter = xml.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", "masterLevel");
        parameter->setAttribute ("value", masterLevel);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // The private data as a ValueTree typed with the identifier and carrying only the Bypass
    // property.
    juce::MemoryBlock privateData (bool bypassed)
    {
        juce::ValueTree tree (trailerIdentifier);
        tree.setProperty ("Bypass", bypassed, nullptr);
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    // A tree whose "Bypass" is an array claiming two thousand million elements, in a few bytes.
    juce::MemoryBlock privateDataWithRunawayCount()
    {
        constexpr int arrayMarker = 7;
        juce::MemoryOutputStream out;
        out.writeString (trailerIdentifier);
        out.writeCompressedInt (1);
        out.writeString ("Bypass");
        out.writeCompressedInt (6);
        out.writeByte (arrayMarker);
        // The count is 2147483647 and the block ends right after it, with no element bytes.
        out.writeCompressedInt (std::numeric_limits<int>::max());
        return out.getMemoryBlock();
    }

    // Lays out a trailer after the state: a 64-bit zero, the private bytes, the size field and the
    // identifier without a terminator; the size field is written as given, so it can disagree with
    // the private bytes.
    juce::MemoryBlock withTrailer (const juce::MemoryBlock& state, const juce::MemoryBlock& privateBytes,
                                   juce::uint64 sizeField)
    {
        juce::MemoryOutputStream out;
        out.write (state.getData(), state.getSize());
        out.writeInt64 (0);
        out.write (privateBytes.getData(), privateBytes.getSize());
        out.writeInt64 ((juce::int64) sizeField);
        out << trailerIdentifier;
        return out.getMemoryBlock();
    }

    // The largest size field whose data, with the zero before it, still lies inside the block.
    juce::uint64 largestFittingSize (const juce::MemoryBlock& state, const juce::MemoryBlock& privateBytes)
    {
        // Example: a 100-byte state and 40 private bytes put the size field at offset 148; a field
        // of 140 points the data at offset 8 and the zero at 0, while 141 would put the zero at
        // -1, outside the block.
        return state.getSize() + privateBytes.getSize();
    }
}

class StateTrailer : public testing::Test
{
protected:
    // The message manager must exist before the plug-in is created; a missing factory or component
    // stops the test here.
    void SetUp() override
    {
        juceEnvironment();
        ASSERT_NE (module.factory, nullptr);
        plugin = std::make_unique<ConnectedPlugin> (*module.factory);
        ASSERT_NE (plugin->component, nullptr);
    }

    tresult restore (const juce::MemoryBlock& block)
    {
        // The SDK stream starts with one reference, released once setState returns.
        auto* stream = new MemoryStream();
        stream->write (const_cast<void*> (block.getData()), (int32) block.getSize(), nullptr);
        // Writing left the position at the end; without the rewind setState would read from there
        // and find nothing.
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        const auto result = plugin->component->setState (stream);
        stream->release();
        return result;
    }

    juce::MemoryBlock saved()
    {
        auto* stream = new MemoryStream();
        plugin->component->getState (stream);
        juce::MemoryBlock block (stream->getData(), (size_t) stream->getSize());
        stream->release();
        return block;
    }

    float savedMasterLevel()
    {
        const auto block = saved();
        // The whole block parses even with the trailer attached, because the binary header gives
        // the XML's length.
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        // NaN fails every EXPECT_FLOAT_EQ, so a missing or unreadable level never passes as
        // restored.
        if (xml == nullptr)
            return std::numeric_limits<float>::quiet_NaN();

        for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            if (parameter->getStringAttribute ("id") == "masterLevel")
                return (float) parameter->getDoubleAttribute ("value");

        return std::numeric_limits<float>::quiet_NaN();
    }

    // The wrapper's own trailer in a block it wrote itself, read back.
    bool savedBypass()
    {
        const auto block = saved();
        const auto* bytes = static_cast<const char*> (block.getData());
        // Relies on the block ending in the wrapper's own trailer: the size field sits 23 bytes
        // from the end and the private data just before it.
        const auto sizeFieldOffset = block.getSize() - 15 - sizeof (juce::uint64);
        const auto size = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + sizeFieldOffset);
        const auto tree = juce::ValueTree::readFromData (bytes + sizeFieldOffset - size, size);
        // A missing Bypass property converts to false, the value the damaged-trailer tests expect.
        return tree.getProperty ("Bypass");
    }

    // Declared before plugin, so members destroyed in reverse order tear down the plug-in before
    // the module is unloaded.
    Module module;
    std::unique_ptr<ConnectedPlugin> plugin;
};

TEST_F (StateTrailer, AnIntactTrailerRestoresTheBypassAndTheParameters)
{
    const auto state = processorState (restoredMasterLevel);
    const auto privateBytes = privateData (true);

    EXPECT_EQ (restore (withTrailer (state, privateBytes, privateBytes.getSize())), kResultTrue);
    EXPECT_TRUE (savedBypass());
    EXPECT_FLOAT_EQ (savedMasterLevel(), restoredMasterLevel);
}

TEST_F (StateTrailer, ASizeFieldPointingOutsideTheBlockLeavesTheBypassAndRestoresTheParameters)
{
    const auto state = processorState (restoredMasterLevel);
    const auto privateBytes = privateData (true);
    const auto fitting = largestFittingSize (state, privateBytes);

    struct Case { const char* name; juce::uint64 sizeField; };
    // With fitting = state + private: one more puts the zero one byte before the block, adding the
    // 31-byte overhead claims the whole block, and the last three are 4 GB too many, 2^63
    // (negative as a signed value) and 2^64 - 1.
    const Case cases[] = {
        { "one byte more than the block holds", fitting + 1 },
        { "the whole block", fitting + trailerOverhead },
        { "four gigabytes more than written", privateBytes.getSize() + (juce::uint64 (1) << 32) },
        { "the sign bit", juce::uint64 (1) << 63 },
        { "every bit set", ~juce::uint64 (0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh instance per case, so bypass and level start from their defaults each time.
        plugin = std::make_unique<ConnectedPlugin> (*module.factory);

        // The result of setState is not checked here; only what the instance saves afterwards
        // counts.
        restore (withTrailer (state, privateBytes, c.sizeField));
        EXPECT_FALSE (savedBypass());
        EXPECT_FLOAT_EQ (savedMasterLevel(), restoredMasterLevel);
    }
}

TEST_F (StateTrailer, ASizeFieldThatSwallowsTheStateRestoresNothing)
{
    const auto state = processorState (restoredMasterLevel);
    const auto privateBytes = privateData (true);

    // At exactly the fitting size the zero lands at offset 0, so the state before it is zero bytes
    // long and the level stays at its default.
    restore (withTrailer (state, privateBytes, largestFittingSize (state, privateBytes)));
    EXPECT_FALSE (savedBypass());
    EXPECT_FLOAT_EQ (savedMasterLevel(), defaultMasterLevel);
}

TEST_F (StateTrailer, DamagedPrivateDataLeavesTheBypassAndRestoresTheParameters)
{
    const auto state = processorState (restoredMasterLevel);
    auto truncated = privateData (true);
    // Half the serialised tree; the size field still matches the bytes written, as in every case
    // here.
    truncated.setSize (truncated.getSize() / 2);

    struct Case { const char* name; juce::MemoryBlock privateBytes; };
    const Case cases[] = {
        { "an array claiming two thousand million elements", privateDataWithRunawayCount() },
        { "half of the tree", truncated },
        { "no tree at all", juce::MemoryBlock ("garbage", 7) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        plugin = std::make_unique<ConnectedPlugin> (*module.factory);

        restore (withTrailer (state, c.privateBytes, c.privateBytes.getSize()));
        EXPECT_FALSE (savedBypass());
        EXPECT_FLOAT_EQ (savedMasterLevel(), restoredMasterLevel);
    }
}

TEST_F (StateTrailer, BlocksMadeOfLittleMoreThanATrailerChangeNothing)
{
    juce::MemoryOutputStream onlyTheSizeAndIdentifier;
    // -1 sets all 64 bits; with the identifier the block is 23 bytes, below the 31 of a full
    // trailer.
    onlyTheSizeAndIdentifier.writeInt64 (-1);
    onlyTheSizeAndIdentifier << trailerIdentifier;

    struct Case { const char* name; juce::MemoryBlock block; };
    const Case cases[] = {
        { "a size field and the identifier", onlyTheSizeAndIdentifier.getMemoryBlock() },
        { "an empty trailer", withTrailer ({}, {}, 0) },
        { "an empty trailer claiming data", withTrailer ({}, {}, 1) },
        { "the identifier alone", juce::MemoryBlock (trailerIdentifier, 15) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        plugin = std::make_unique<ConnectedPlugin> (*module.factory);

        restore (c.block);
        EXPECT_FALSE (savedBypass());
        // None of these blocks carries a processor state, so the level must stay at its default.
        EXPECT_FLOAT_EQ (savedMasterLevel(), defaultMasterLevel);
    }
}
