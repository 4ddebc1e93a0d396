// Inputs that harm the framework's XML parser, kept as fixed cases (most were found by the fuzz
// targets). It steps past the end of text that is not valid UTF-8 (a fault that only the
// sanitizer builds see) or that ends inside a character reference, never returns from a
// processing instruction followed by text in an element, and overflows the stack on elements
// nested very deep, also when they come from an entity.
#include "PresetTestSupport.h"

using namespace PresetTestSupport;

namespace
{
    class DamagedInput : public PresetTest {};

    juce::MemoryBlock stateWithText (const char* text, size_t length)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) length + 1);
        out.write (text, length);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock stateOf (VelorineAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    struct Case { const char* name; std::string text; };

    std::string repeated (const std::string& text, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    }

    // The first ones end in the middle of the element, so the parser is still reading when it
    // meets the stray byte, which makes it step over the end of the text.
    const Case mishandledTexts[] = {
        { "a lead byte at the end of an attribute value", "<Parameters currentPreset=\"\xff" },
        { "a lead byte at the end of a tag name", "<Parameters\xff" },
        { "a lead byte at the end of a comment", "<Parameters><!-- \xff" },
        { "a continuation byte on its own", "<Parameters currentPreset=\"\x80\"/>" },
        { "a processing instruction followed by text", "<Parameters> <?x?>text</Parameters>" },
        { "a character reference cut off by the end", "<Parameters><PARAM>&#x4" },
        { "a character reference in a value cut off by the end", "<Parameters currentPreset=\"&#1" },
        { "elements nested a hundred thousand deep", "<Parameters>" + repeated ("<a>", 100000) },
        { "nesting hidden behind comments inside tags", "<Parameters>" + repeated ("<a <!-- /> -->>", 100000) },
        { "elements nested deep inside an entity that a document type declares",
          "<!DOCTYPE Parameters [<!ENTITY deep \"" + repeated ("<a>", 100000) + "\">]><Parameters>&deep;</Parameters>" },
    };
}

TEST_F (DamagedInput, StateWhoseTextTheParserMishandlesChangesNothing)
{
    for (const auto& c : mishandledTexts)
    {
        SCOPED_TRACE (c.name);
        VelorineAudioProcessor processor;
        parameter (processor, "chorusDepth").setValueNotifyingHost (0.4f);
        const auto before = stateOf (processor);

        const auto damaged = stateWithText (c.text.data(), c.text.size());
        processor.setStateInformation (damaged.getData(), (int) damaged.getSize());

        EXPECT_EQ (stateOf (processor), before);
    }
}

TEST_F (DamagedInput, StateWithALengthFieldThatReadsAsNegativeChangesNothing)
{
    // Found by fuzzing: the text check must not count down from the most negative length.
    for (const juce::uint32 length : { 0x80000000u, 0xffffffffu })
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) length));
        VelorineAudioProcessor processor;
        const auto before = stateOf (processor);

        auto damaged = stateWithText ("<Parameters currentPreset=\"3\"/>", 31);
        static_cast<juce::uint32*> (damaged.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        processor.setStateInformation (damaged.getData(), (int) damaged.getSize());

        EXPECT_EQ (stateOf (processor), before);
    }
}

TEST_F (DamagedInput, StateThatRepeatsAnAttributeChangesNothing)
{
    // Restored as it stood, the first "value" would set the parameter and the last be saved.
    const char* texts[] = {
        "<Parameters currentPreset=\"2\"><PARAM id=\"masterLevel\" value=\"-3\" value=\"-12\"/></Parameters>",
        "<Parameters currentPreset=\"2\" currentPreset=\"4\"><PARAM id=\"masterLevel\" value=\"-3\"/></Parameters>",
        "<Parameters><PARAM id=\"masterLevel\" value=\"-3\"><x a=\"1\" a=\"2\"/></PARAM></Parameters>",
    };

    for (auto* text : texts)
    {
        SCOPED_TRACE (text);
        VelorineAudioProcessor processor;
        parameter (processor, "chorusDepth").setValueNotifyingHost (0.4f);
        const auto before = stateOf (processor);

        const auto damaged = stateWithText (text, std::strlen (text));
        processor.setStateInformation (damaged.getData(), (int) damaged.getSize());

        EXPECT_EQ (stateOf (processor), before);
    }
}

TEST_F (DamagedInput, PresetFileWhoseTextTheParserMishandlesIsKeptAside)
{
    for (const auto& c : mishandledTexts)
    {
        SCOPED_TRACE (c.name);
        presetFolder().deleteRecursively();
        presetFolder().createDirectory();
        const auto damaged = "<Presets><Preset name=\"Mine\" isFactory=\"0\"/>" + c.text;
        ASSERT_TRUE (presetFile().replaceWithData (damaged.data(), damaged.size()));

        VelorineAudioProcessor processor;

        EXPECT_EQ (processor.presetManager.presets.size(), 10u);
        const auto aside = presetFolder().findChildFiles (juce::File::findFiles, false, "presets-unreadable-*.xml");
        ASSERT_EQ (aside.size(), 1);
        juce::MemoryBlock keptBytes;
        aside.getFirst().loadFileAsData (keptBytes);
        EXPECT_EQ (keptBytes, juce::MemoryBlock (damaged.data(), damaged.size()));
    }
}

