#pragma once

#include "PluginProcessor.h"
#include "JuceEnvironment.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

// Helpers shared by the preset tests: the preset file's place under the test's temporary HOME,
// fixtures, and a capture of the diagnostic lines.
namespace PresetTestSupport
{
    inline juce::File presetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velorine");
    }

    inline juce::File presetFile() { return presetFolder().getChildFile ("presets.xml"); }

    inline void writePresetFile (const juce::String& text)
    {
        presetFolder().createDirectory();
        ASSERT_TRUE (presetFile().replaceWithText (text, false, false, nullptr));
    }

    inline juce::String presetFileText() { return presetFile().loadFileAsString(); }

    inline juce::File fixture (const char* relativePath)
    {
        return juce::File (VELORINE_TEST_FIXTURES).getChildFile (relativePath);
    }

    // The preset list that a fresh instance would read from the file as it stands.
    inline std::vector<Preset> presetsInFile()
    {
        VelorineAudioProcessor reader;
        return reader.presetManager.presets;
    }

    // Redirects standard output while alive and hands back what was written, line by line.
    class CapturedOutput
    {
    public:
        CapturedOutput() : previous (std::cout.rdbuf (captured.rdbuf())) {}
        ~CapturedOutput() { std::cout.rdbuf (previous); }

        juce::StringArray lines() const
        {
            return juce::StringArray::fromLines (juce::String::fromUTF8 (captured.str().c_str())
                                                     .trimCharactersAtEnd ("\n"));
        }

    private:
        std::ostringstream captured;
        std::streambuf* previous;
    };

    // Every preset test starts from a user folder without the plug-in's preset folder.
    class PresetTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            juceEnvironment();
            presetFolder().deleteRecursively();
            presetFolder().deleteFile();
        }

        static juce::RangedAudioParameter& parameter (VelorineAudioProcessor& processor, const char* id)
        {
            return *processor.parameters.getParameter (id);
        }
    };
}
