// The preset file under faults: a process killed while it writes, and two instances that save
// in turn. The kill is real: a second copy of this test program saves without pause until this
// one ends it with SIGKILL at a random moment.
#include "PresetTestSupport.h"

#include <cstdlib>

using namespace PresetTestSupport;

namespace
{
    constexpr const char* sharedHomeVariable = "VELORINE_PRESET_WRITER_HOME";
    constexpr const char* writerReady = "writer saving";

    class PresetStoreFaults : public PresetTest {};

    juce::StringArray namesOf (const std::vector<Preset>& presets)
    {
        juce::StringArray names;
        for (const auto& preset : presets)
            names.add (preset.name);
        return names;
    }

    juce::Array<juce::File> filesKeptAside()
    {
        return presetFolder().findChildFiles (juce::File::findFiles, false, "presets-unreadable-*");
    }

    bool startWriter (juce::ChildProcess& writer)
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        return writer.start (juce::StringArray { self.getFullPathName(), "--gtest_also_run_disabled_tests",
                                                 "--gtest_filter=PresetStoreFaults.DISABLED_WriterSavesUntilKilled" });
    }

    // Reads the writer's output until it says that it has started saving.
    bool waitUntilSaving (juce::ChildProcess& writer)
    {
        juce::String output;
        char buffer[256];

        for (int attempt = 0; attempt < 1000 && writer.isRunning(); ++attempt)
        {
            const auto read = writer.readProcessOutput (buffer, (int) sizeof (buffer));
            output += juce::String::fromUTF8 (buffer, read);

            if (output.contains (writerReady))
                return true;
        }

        return false;
    }
}

// Run only as the child of the test below, which names the home folder to share.
TEST_F (PresetStoreFaults, DISABLED_WriterSavesUntilKilled)
{
    const auto* sharedHome = std::getenv (sharedHomeVariable);
    ASSERT_NE (sharedHome, nullptr);
    setenv ("HOME", sharedHome, 1);

    VelorineAudioProcessor writer;
    std::cout << writerReady << std::endl;

    for (int save = 0;; ++save)
    {
        writer.parameters.getParameter ("chorusMix")->setValueNotifyingHost ((float) (save % 100) / 100.0f);
        writer.presetManager.saveCurrentStateAsPreset ("Written " + juce::String (save % 7));
    }
}

TEST_F (PresetStoreFaults, AWriterKilledAtAnyMomentLeavesAWholeFile)
{
    constexpr int kills = 8;
    constexpr int longestWaitMs = 40;
    juce::Random random (11);

    VelorineAudioProcessor first;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    setenv (sharedHomeVariable, home.toRawUTF8(), 1);

    for (int kill = 0; kill < kills; ++kill)
    {
        SCOPED_TRACE ("kill " + juce::String (kill));
        juce::ChildProcess writer;
        ASSERT_TRUE (startWriter (writer));
        ASSERT_TRUE (waitUntilSaving (writer));

        juce::Thread::sleep (random.nextInt (longestWaitMs));
        writer.kill();
        writer.waitForProcessToFinish (5000);

        // Whatever moment the kill met, the file reads whole: the factory bank and the presets
        // saved so far, and nothing is kept aside as unreadable.
        const auto names = namesOf (presetsInFile());
        EXPECT_GE (names.size(), 10);
        EXPECT_TRUE (names.contains ("Dark Drone"));
        EXPECT_TRUE (filesKeptAside().isEmpty());
    }
}

TEST_F (PresetStoreFaults, TwoInstancesSavingInTurnLoseNothing)
{
    constexpr int rounds = 6;
    VelorineAudioProcessor first, second;
    juce::StringArray expected;

    for (int round = 0; round < rounds; ++round)
    {
        const auto fromFirst = "First " + juce::String (round);
        const auto fromSecond = "Second " + juce::String (round);
        first.presetManager.saveCurrentStateAsPreset (fromFirst);
        second.presetManager.saveCurrentStateAsPreset (fromSecond);
        expected.addArray ({ fromFirst, fromSecond });
    }

    // Each also overwrites one of its own earlier presets with new values.
    first.parameters.getParameter ("chorusMix")->setValueNotifyingHost (0.9f);
    first.presetManager.saveCurrentStateAsPreset ("First 0");

    const auto inFile = presetsInFile();
    const auto names = namesOf (inFile);

    for (const auto& name : expected)
        EXPECT_TRUE (names.contains (name)) << name;

    EXPECT_EQ (names.size(), 10 + expected.size());

    const auto overwritten = std::find_if (inFile.begin(), inFile.end(), [] (const Preset& p) { return p.name == "First 0"; });
    ASSERT_NE (overwritten, inFile.end());
    EXPECT_FLOAT_EQ (overwritten->parameterValues.at ("chorusMix"), 0.9f);
}
