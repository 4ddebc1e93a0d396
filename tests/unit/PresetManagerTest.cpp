/*
 * Tests the preset manager as reached through a VelorineAudioProcessor: the exact contents of the
 * factory bank, merging file presets with factory presets by name, and what loading does. Loading
 * is checked for parameter values, host notifications, logged lines and silencing sounding voices.
 * Saving and deleting are checked for how they keep the current preset index in step with the
 * list. HostEar is attached as a processor listener to record gesture begin, change and end events
 * in order. bankTable and expectedAfterLoad supply the expected values. CapturedOutput captures
 * diagnostic lines for the scope it lives in, so tests create it just before the call they
 * examine.
 */
#include "PresetTestSupport.h"

#include <cmath>

using namespace PresetTestSupport;

namespace
{
    class PresetManagerTest : public PresetTest {};

    // Records what the host hears from the plug-in's parameters, in order.
    struct HostEar : juce::AudioProcessorListener
    {
        // Indices go into events and values go into a separate array, so tests can check the order
        // of events and the range of values independently.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            events.add ("change " + juce::String (index));
            values.add (value);
        }

        // This override is required because it is pure virtual in the JUCE listener base, and its
        // notifications are ignored here.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }

        juce::StringArray events;
        juce::Array<float> values;
    };

    // Every listed value in the table is zero or greater, so -1 cannot collide with a real preset
    // value.
    constexpr float unset = -1.0f;

    // The factory bank as the design lists it: one row per parameter in layout order, one column per
    // preset in bank order; `unset` marks a parameter that the preset leaves to its default.
    const char* const bankNames[] = { "Dark Drone", "Bright Pad", "Wobble", "Lush Chorus", "Alien World",
                                      "Cathedral Drone", "Sub Merge", "Evolving Bandpass", "Frozen Air", "Ritual Pulse" };

    // values[i] belongs to the preset at position i in bankNames, so each row needs exactly ten
    // entries.
    struct BankRow { const char* id; float values[10]; };
    const BankRow bankTable[] = {
        { "masterLevel",     { unset, unset, unset, unset, 0.34f, 0.3f, 0.28f, 0.3f, 0.32f, 0.28f } },
        { "unisonAmount",    { 0.5f, 0.5f, 0.6f, 0.9f, 0.44f, 0.7f, 0.3f, 0.6f, 0.5f, 0.5f } },
        { "ampAttack",       { 0.5f, 0.3f, 0.1f, 0.4f, 0.324f, 0.6f, 0.4f, 0.3f, 0.2f, 0.15f } },
        { "ampDecay",        { unset, unset, unset, unset, 0.55f, unset, unset, unset, unset, unset } },
        { "ampSustain",      { unset, unset, unset, unset, 0.88f, 0.9f, 0.85f, 0.8f, 0.85f, 0.85f } },
        { "ampRelease",      { 0.65f, 0.8f, 0.3f, 1.2f, 1.0f, 1.3f, 1.2f, 0.9f, 0.8f, 0.5f } },
        { "cutoffFreq",      { 0.5f, 0.8f, 0.4f, 0.7f, 0.43f, 0.65f, 0.25f, 0.5f, 0.7f, 0.45f } },
        { "filterResonance", { unset, unset, unset, unset, 0.422f, 0.7f, 0.6f, 0.75f, 0.5f, 0.7f } },
        { "filterType",      { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f } },
        { "tremoloFreq",     { 0.01f, unset, 4.0f, unset, unset, unset, 0.1f, 0.2f, unset, 0.6f } },
        { "tremoloDepth",    { 0.3f, unset, 0.7f, unset, unset, unset, 0.2f, 0.4f, unset, 0.8f } },
        { "chorusRate",      { unset, 0.5f, unset, 0.3f, 0.302f, 0.2f, unset, 0.15f, 0.12f, unset } },
        { "chorusDepth",     { unset, 0.3f, unset, 0.6f, 0.6f, 0.5f, unset, 0.25f, 0.55f, unset } },
        { "chorusMix",       { unset, 0.4f, unset, 0.7f, 0.56f, 0.6f, unset, 0.25f, 0.7f, unset } },
        { "waveform",        { unset, unset, unset, unset, 0.25f, 0.25f, 0.0f, 0.5f, 0.75f, 1.0f } },
        { "filterEnabled",   { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
        { "tremoloEnabled",  { 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f } },
        { "chorusEnabled",   { 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f } },
        { "reverbEnabled",   { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
        { "reverbMix",       { 0.4f, 0.6f, 0.2f, 0.5f, 0.59f, 0.75f, 0.2f, 0.5f, 0.65f, 0.4f } },
        { "reverbDecay",     { unset, unset, unset, unset, 0.42f, 0.8f, 0.3f, 0.5f, 0.7f, 0.4f } },
        { "voiceMode",       { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f } },
    };

    // Computes the normalised value a parameter should hold after loading. It takes the stored
    // value or, if absent, the default, clamps it to 0..1, then round-trips it through the
    // parameter's range so that snapping or stepping is applied. For example, a stored tremoloFreq
    // of 4.0 is clamped to 1.0 before conversion.
    float expectedAfterLoad (const juce::RangedAudioParameter& parameter, const Preset& preset)
    {
        const auto stored = preset.parameterValues.find (parameter.getParameterID());
        const auto value = stored != preset.parameterValues.end() ? stored->second : parameter.getDefaultValue();
        return parameter.convertTo0to1 (parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value)));
    }
}

TEST_F (PresetManagerTest, FactoryBankHoldsExactlyTheListedValues)
{
    VelorineAudioProcessor processor;
    const auto& presets = processor.presetManager.presets;
    // A fresh instance with no preset file holds only the ten factory presets.
    ASSERT_EQ (presets.size(), 10u);

    for (size_t column = 0; column < presets.size(); ++column)
    {
        const auto& preset = presets[column];
        SCOPED_TRACE (bankNames[column]);
        EXPECT_EQ (preset.name, bankNames[column]);
        EXPECT_TRUE (preset.isFactory);

        size_t listed = 0;

        for (const auto& row : bankTable)
        {
            SCOPED_TRACE (row.id);
            const auto value = row.values[column];
            const auto stored = preset.parameterValues.find (row.id);

            if (value == unset)
            {
                EXPECT_EQ (stored, preset.parameterValues.end());
                continue;
            }

            ++listed;
            ASSERT_NE (stored, preset.parameterValues.end());
            // Exact float equality is used because the bank must store exactly the listed
            // literals, not values rounded through a parameter range.
            EXPECT_EQ (stored->second, value);
        }

        // Counting the listed rows proves that no preset carries keys beyond those in the table.
        EXPECT_EQ (preset.parameterValues.size(), listed);
    }
}

TEST_F (PresetManagerTest, NewInstanceStartsWithNoPresetLoaded)
{
    VelorineAudioProcessor processor;

    // No preset is loaded at start, so the index is -1 and masterLevel keeps its default, 17/32 =
    // 0.53125 normalised.
    EXPECT_EQ (processor.presetManager.getCurrentPresetIndex(), -1);
    EXPECT_FLOAT_EQ (parameter (processor, "masterLevel").getValue(), 17.0f / 32.0f);
}

// File presets keep their file order and come first. Each factory preset whose exact,
// case-sensitive name is missing is then appended in bank order. A preset already in the file
// under a factory name keeps its own values and flag.
TEST_F (PresetManagerTest, FactoryPresetsAreMergedByExactName)
{
    struct Case { const char* label; const char* file; juce::StringArray names; std::vector<bool> factory; };

    const char* const threeUsers = "<Presets><Preset name=\"One\"/><Preset name=\"Two\"/><Preset name=\"Three\"/></Presets>";
    const char* const userWobble = "<Presets><Preset name=\"Mine\"/><Preset name=\"Wobble\">"
                                   "<Parameter name=\"tremoloFreq\" value=\"0.25\"/></Preset></Presets>";
    const char* const lowerCase = "<Presets><Preset name=\"wobble\"/></Presets>";
    const char* const allTenReordered =
        "<Presets><Preset name=\"Ritual Pulse\" isFactory=\"1\"/><Preset name=\"Frozen Air\" isFactory=\"1\"/>"
        "<Preset name=\"Evolving Bandpass\"/><Preset name=\"Sub Merge\"/><Preset name=\"Cathedral Drone\"/>"
        "<Preset name=\"Alien World\"/><Preset name=\"Lush Chorus\"/><Preset name=\"Wobble\"/>"
        "<Preset name=\"Bright Pad\"/><Preset name=\"Dark Drone\"/></Presets>";

    const Case cases[] = {
        { "three user presets come first", threeUsers,
          { "One", "Two", "Three", "Dark Drone", "Bright Pad", "Wobble", "Lush Chorus", "Alien World",
            "Cathedral Drone", "Sub Merge", "Evolving Bandpass", "Frozen Air", "Ritual Pulse" },
          { false, false, false, true, true, true, true, true, true, true, true, true, true } },
        { "a user preset keeps a factory name", userWobble,
          { "Mine", "Wobble", "Dark Drone", "Bright Pad", "Lush Chorus", "Alien World", "Cathedral Drone",
            "Sub Merge", "Evolving Bandpass", "Frozen Air", "Ritual Pulse" },
          { false, false, true, true, true, true, true, true, true, true, true } },
        { "names compare with case", lowerCase,
          { "wobble", "Dark Drone", "Bright Pad", "Wobble", "Lush Chorus", "Alien World", "Cathedral Drone",
            "Sub Merge", "Evolving Bandpass", "Frozen Air", "Ritual Pulse" },
          { false, true, true, true, true, true, true, true, true, true, true } },
        { "all ten names already there", allTenReordered,
          { "Ritual Pulse", "Frozen Air", "Evolving Bandpass", "Sub Merge", "Cathedral Drone", "Alien World",
            "Lush Chorus", "Wobble", "Bright Pad", "Dark Drone" },
          { true, true, false, false, false, false, false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        writePresetFile (c.file);

        VelorineAudioProcessor processor;
        auto& manager = processor.presetManager;

        EXPECT_EQ (manager.getPresetNames(), c.names);
        for (size_t i = 0; i < c.factory.size(); ++i)
            EXPECT_EQ (manager.isFactoryPreset ((int) i), c.factory[i]) << c.names[(int) i];

        // The merged list is written back, so the file must match memory exactly after
        // construction.
        EXPECT_EQ (presetsInFile(), manager.presets);

        const auto before = manager.presets;
        // Calling createFactoryPresets a second time must add nothing, because every factory name
        // is already present.
        manager.createFactoryPresets();
        EXPECT_EQ (manager.presets, before);
    }

    writePresetFile (userWobble);
    VelorineAudioProcessor processor;
    // The user's "Wobble" keeps only its own tremoloFreq plus the backfilled filterType, not the
    // factory values.
    EXPECT_EQ (processor.presetManager.presets[1].parameterValues,
               (std::map<juce::String, float> { { "filterType", 0.0f }, { "tremoloFreq", 0.25f } }));
}

TEST_F (PresetManagerTest, IsFactoryPresetIsFalseOutsideTheList)
{
    VelorineAudioProcessor processor;

    // Indices outside the list report false rather than reading out of bounds.
    for (int index : { -1, 10, 1000 })
        EXPECT_FALSE (processor.presetManager.isFactoryPreset (index)) << index;
}

//==============================================================================
TEST_F (PresetManagerTest, LoadingSetsEveryParameterToThePresetOrItsDefault)
{
    writePresetFile ("<Presets><Preset name=\"Sparse\"><Parameter name=\"cutoffFreq\" value=\"0.25\"/>"
                     "<Parameter name=\"noSuchParameter\" value=\"0.5\"/><Parameter name=\"waveform\" value=\"1\"/>"
                     "</Preset></Presets>");

    VelorineAudioProcessor processor;
    auto& manager = processor.presetManager;

    // "Sparse" sits at 0 and shifts the factory bank by one. Index 10 is therefore "Ritual Pulse"
    // and index 1 is "Dark Drone".
    for (int index : { 0, 1, 3, 5, 10, 8 })
    {
        const auto preset = manager.presets[(size_t) index];
        SCOPED_TRACE (preset.name);

        // Every parameter is set to a marker value first, so any parameter the load fails to set
        // would still read 0.123 and fail the check.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (0.123f);

        manager.loadPreset (index);

        EXPECT_EQ (manager.getCurrentPresetIndex(), index);
        for (auto* p : processor.getParameters())
        {
            // The reference cast throws if a parameter is not a RangedAudioParameter, so the test
            // also requires every parameter to be ranged.
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
            EXPECT_FLOAT_EQ (ranged.getValue(), expectedAfterLoad (ranged, preset)) << ranged.getParameterID();
        }
    }
}

TEST_F (PresetManagerTest, LoadingSendsTheHostOneGestureOfNormalisedValuesPerParameter)
{
    writePresetFile ("<Presets><Preset name=\"Loud\"><Parameter name=\"chorusEnabled\" value=\"1.3\"/>"
                     "<Parameter name=\"masterLevel\" value=\"-0.5\"/></Preset></Presets>");

    VelorineAudioProcessor processor;
    HostEar host;
    processor.addListener (&host);

    // "Loud" sits at 0 ahead of the factory bank, so Wobble is at index 3 in this list.
    processor.presetManager.loadPreset (3);     // Wobble: tremoloFreq 4
    processor.presetManager.loadPreset (0);     // Loud
    processor.removeListener (&host);

    // Each load must send begin, change and end for every one of the 22 parameters in index order.
    // That gives 66 events per load and 132 in total.
    juce::StringArray expected;
    for (int round = 0; round < 2; ++round)
        for (int index = 0; index < 22; ++index)
            expected.addArray ({ "begin " + juce::String (index), "change " + juce::String (index), "end " + juce::String (index) });

    EXPECT_EQ (host.events, expected);
    for (auto value : host.values)
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << value;

    // The stored values themselves are untouched, and the parameters end where they would anyway.
    EXPECT_FLOAT_EQ (processor.presetManager.presets[3].parameterValues.at ("tremoloFreq"), 4.0f);
    EXPECT_FLOAT_EQ (processor.presetManager.presets[0].parameterValues.at ("chorusEnabled"), 1.3f);
    EXPECT_TRUE (dynamic_cast<juce::AudioParameterBool&> (parameter (processor, "chorusEnabled")).get());
    // masterLevel's -0.5 is clamped to 0, which maps to the bottom of its range, -16.
    EXPECT_FLOAT_EQ (dynamic_cast<juce::AudioParameterFloat&> (parameter (processor, "masterLevel")).get(), -16.0f);
}

TEST_F (PresetManagerTest, LoadingAboveTheRangeGivesTheMaximum)
{
    VelorineAudioProcessor processor;
    // Without a preset file there is no user preset, so Wobble is at index 2 here.
    processor.presetManager.loadPreset (2);     // Wobble

    // The stored 4.0 is clamped to normalised 1.0, which converts to tremoloFreq's maximum of 2.
    EXPECT_FLOAT_EQ (dynamic_cast<juce::AudioParameterFloat&> (parameter (processor, "tremoloFreq")).get(), 2.0f);
}

TEST_F (PresetManagerTest, LoadingWritesItsDiagnosticLines)
{
    VelorineAudioProcessor processor;
    CapturedOutput output;

    processor.presetManager.loadPreset (4);

    // Between them come only the engine's own lines about the parameter changes; no voice sounds.
    juce::StringArray lines;
    // Lines starting with "setAmpRelease called: " come from the engine and are filtered out. The
    // remaining log must be exactly these four lines, in this order.
    for (const auto& line : output.lines())
        if (! line.startsWith ("setAmpRelease called: "))
            lines.add (line);
    EXPECT_EQ (lines, juce::StringArray ({ "loadPreset called with index: 4", "Total presets in memory: 10",
                                           "Loading preset: Alien World", "Preset applied." }));
}

TEST_F (PresetManagerTest, LoadingSilencesEverySoundingVoiceBeforeTheFirstParameterChanges)
{
    VelorineAudioProcessor processor;
    // The synth must be prepared before notes can start voices.
    processor.prepareToPlay (48000.0, 512);
    auto& synth = processor.synth;
    {
        // The notes are started under the synth's lock. Note 64 is then released, so it is still
        // in its release stage when the preset loads.
        const juce::ScopedLock engineLock (synth.lock);
        for (int note : { 60, 64, 67 })
            synth.noteOn (note, 100);
        synth.noteOff (64);
    }

    CapturedOutput output;
    processor.presetManager.loadPreset (1);

    const auto lines = output.lines();
    const auto loading = lines.indexOf ("Loading preset: Bright Pad");
    ASSERT_GE (loading, 0);
    // The three forced stops, one for each voice including the released one, must come right after
    // the loading line and before the first parameter change that the engine logs.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ (lines[loading + i], "Force stopping voice immediately");
    EXPECT_TRUE (lines[loading + 4].startsWith ("setAmpRelease called: ")) << lines[loading + 4];
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "Force stopping voice immediately"), 3);

    // After the load every voice must be free, not just quiet.
    for (auto& voice : synth.voices)
        EXPECT_TRUE (voice->isFree());
}

TEST_F (PresetManagerTest, LoadingAnIndexOutsideTheListChangesNothing)
{
    VelorineAudioProcessor processor;
    auto& manager = processor.presetManager;
    // Loading index 2 first gives a known current index and values, so the test can show that
    // failed loads leave them in place.
    manager.loadPreset (2);
    parameter (processor, "reverbMix").setValueNotifyingHost (0.05f);

    for (int index : { -1, 10, 1000 })
    {
        SCOPED_TRACE (index);
        CapturedOutput output;

        manager.loadPreset (index);

        // An invalid index logs only the request, the preset count and an error line, then returns
        // before anything is changed.
        EXPECT_EQ (output.lines(), juce::StringArray ("loadPreset called with index: " + juce::String (index),
                                                       "Total presets in memory: 10", "ERROR: Invalid preset index!"));
        EXPECT_EQ (manager.getCurrentPresetIndex(), 2);
        EXPECT_FLOAT_EQ (parameter (processor, "reverbMix").getValue(), 0.05f);
    }
}

//==============================================================================
TEST_F (PresetManagerTest, SavingCapturesEveryParameterAndAppends)
{
    VelorineAudioProcessor processor;
    auto& manager = processor.presetManager;
    // Loading Bright Pad sets the current index to 1. One parameter is then changed so the capture
    // can be told apart from the loaded preset.
    manager.loadPreset (1);
    parameter (processor, "chorusMix").setValueNotifyingHost (0.75f);

    CapturedOutput output;
    manager.saveCurrentStateAsPreset (" My Pad ");

    const auto lines = output.lines();
    // The log holds 25 lines: a header, one line per parameter in layout order, a total and the
    // result. Parameter i is at lines[i + 1], so chorusMix, the fourteenth row, is at 14.
    ASSERT_EQ (lines.size(), 25);
    EXPECT_EQ (lines[0], "Capturing current state...");
    EXPECT_EQ (lines[1], "  Captured: masterLevel = 0.53125");
    EXPECT_EQ (lines[10], "  Captured: tremoloFreq = 1");
    EXPECT_EQ (lines[14], "  Captured: chorusMix = 0.75");
    EXPECT_EQ (lines[22], "  Captured: voiceMode = 0");
    EXPECT_EQ (lines[23], "Total parameters captured: 22");
    EXPECT_EQ (lines[24], "Added new preset:  My Pad ");

    const auto& saved = manager.presets.back();
    // The name is stored without trimming, leading and trailing blanks included.
    EXPECT_EQ (saved.name, " My Pad ");
    EXPECT_FALSE (saved.isFactory);
    EXPECT_EQ (saved.parameterValues.size(), 22u);
    EXPECT_FLOAT_EQ (saved.parameterValues.at ("chorusMix"), 0.75f);
    // Saving does not change which preset is current.
    EXPECT_EQ (manager.getCurrentPresetIndex(), 1);
    EXPECT_EQ (presetsInFile(), manager.presets);
}

TEST_F (PresetManagerTest, SavingUnderAFactoryNameMakesItAUserPresetInPlace)
{
    {
        VelorineAudioProcessor processor;
        auto& manager = processor.presetManager;

        CapturedOutput output;
        // When the name already exists, the preset at that name's position is overwritten in
        // place. The list stays at 10 and the preset stops being a factory preset.
        manager.saveCurrentStateAsPreset ("Wobble");

        EXPECT_EQ (output.lines()[24], "Overwriting existing preset: Wobble");
        EXPECT_EQ (manager.getPresetNames()[2], "Wobble");
        EXPECT_FALSE (manager.isFactoryPreset (2));
        EXPECT_EQ (manager.presets.size(), 10u);

        manager.deletePreset (2);
        EXPECT_FALSE (manager.getPresetNames().contains ("Wobble"));
    }

    VelorineAudioProcessor next;
    // The user's "Wobble" was deleted from the file, so the next instance re-adds the factory
    // version at the end of the bank, at index 9.
    EXPECT_EQ (next.presetManager.getPresetNames().indexOf ("Wobble"), 9);
    EXPECT_TRUE (next.presetManager.isFactoryPreset (9));
}

TEST_F (PresetManagerTest, SavingUnderASharedNameReplacesTheFirstOnly)
{
    writePresetFile ("<Presets><Preset name=\"Twin\"/><Preset name=\"Twin\"/></Presets>");
    VelorineAudioProcessor processor;
    auto& manager = processor.presetManager;

    // With two presets of the same name, only the first is overwritten with all 22 values. The
    // second keeps only its backfilled filterType, and no new preset is added, giving 2 + 10 = 12.
    manager.saveCurrentStateAsPreset ("Twin");

    EXPECT_EQ (manager.presets[0].parameterValues.size(), 22u);
    EXPECT_EQ (manager.presets[1].parameterValues.size(), 1u);
    EXPECT_EQ (manager.presets.size(), 12u);
}

//==============================================================================
TEST_F (PresetManagerTest, DeletingMovesTheCurrentIndexWithTheList)
{
    // The three user presets sit at 0..2, the factory bank at 3..12.
    struct Case { const char* label; int current; int deleted; int expectedCurrent; int expectedSize; };
    // Deleting the current preset clears the index. Deleting an earlier preset moves the index
    // down by one. Factory presets, indices out of range and negative indices leave the list at
    // 13. An index restored past the end is kept as it is.
    const Case cases[] = {
        { "the current preset", 1, 1, -1, 12 },
        { "a preset before the current one", 2, 0, 1, 12 },
        { "a preset after the current one", 0, 2, 0, 12 },
        { "with no preset loaded", -1, 1, -1, 12 },
        { "a factory preset", 1, 5, 1, 13 },
        { "an index past the end", 1, 13, 1, 13 },
        { "a negative index", 1, -1, 1, 13 },
        { "while a restored index lies past the list", 40, 0, 40, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        writePresetFile ("<Presets><Preset name=\"A\"/><Preset name=\"B\"/><Preset name=\"C\"/></Presets>");

        VelorineAudioProcessor processor;
        auto& manager = processor.presetManager;
        // Setting the index directly allows a value past the list, as a restored state might hold.
        manager.setCurrentPresetIndex (c.current);

        manager.deletePreset (c.deleted);

        EXPECT_EQ (manager.getCurrentPresetIndex(), c.expectedCurrent);
        EXPECT_EQ ((int) manager.presets.size(), c.expectedSize);
        // The file must shrink with the list, or stay the same when the delete is refused.
        EXPECT_EQ ((int) presetsInFile().size(), c.expectedSize);
    }
}
