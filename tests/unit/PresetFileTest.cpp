/*
 * Checks how the preset manager stores its XML preset file, by constructing VelorineAudioProcessor
 * instances and comparing the file's bytes, text or parsed presets (presetsInFile) with
 * expectations. Constructing a processor is enough to load the file, create it or rebuild it from
 * the factory bank. Saves, deletes and direct calls to savePresetsToFile rewrite it. The helpers
 * compare raw bytes, find set-aside copies of unreadable files and list preset names. The later
 * tests run two processors against one file, so each save must merge with what the other instance
 * wrote rather than replace it.
 */
#include "PresetTestSupport.h"

using namespace PresetTestSupport;

namespace
{
    using Values = std::map<juce::String, float>;

    class PresetFile : public PresetTest {};

    // Comparing raw bytes rather than strings also catches differences in line endings and
    // character encoding.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Unreadable preset files are expected to be moved beside the preset file under names matching
    // this pattern. The search does not go into subfolders.
    juce::Array<juce::File> filesKeptAside()
    {
        return presetFolder().findChildFiles (juce::File::findFiles, false, "presets-unreadable-*.xml");
    }

    juce::StringArray names (const std::vector<Preset>& list)
    {
        juce::StringArray result;
        for (const auto& preset : list)
            result.add (preset.name);
        return result;
    }

    // These are the factory preset names in bank order. The tests compare against them wherever
    // the bank is created fresh or rebuilt after a bad file.
    const juce::StringArray factoryNames { "Dark Drone", "Bright Pad", "Wobble", "Lush Chorus", "Alien World",
                                           "Cathedral Drone", "Sub Merge", "Evolving Bandpass", "Frozen Air",
                                           "Ritual Pulse" };

    // StringArray::indexOf returns -1 when the name is absent, and tests pass that straight on as
    // a preset index.
    int indexOf (const PresetManager& manager, const juce::String& name)
    {
        return manager.getPresetNames().indexOf (name);
    }
}

TEST_F (PresetFile, FreshSystemGetsTheFactoryBankByteForByte)
{
    // The folder must be absent before the processor is constructed, so this test shows that
    // construction alone creates the folder and writes the checked-in factory bank exactly.
    ASSERT_FALSE (presetFolder().exists());

    VelorineAudioProcessor processor;

    EXPECT_TRUE (presetFolder().isDirectory());
    EXPECT_EQ (bytesOf (presetFile()), bytesOf (fixture ("presets/factory-bank.xml")));
}

// The first instance is destroyed at the end of its block before the second is built, so the
// second reads the first's file and must write it back with identical bytes.
TEST_F (PresetFile, EveryInstanceRewritesTheSameBytes)
{
    { VelorineAudioProcessor first; }
    const auto written = bytesOf (presetFile());

    VelorineAudioProcessor second;

    EXPECT_EQ (bytesOf (presetFile()), written);
}

TEST_F (PresetFile, PresetNamesAreEscapedAndLongOnesWrapped)
{
    struct Case { const char* label; juce::String name; juce::String writtenAs; };

    // The attribute text may run to 60 characters before the next attribute wraps; a wrapped
    // attribute is indented by the element's indentation plus the tag's length plus one, and then
    // starts with its own blank.
    const auto fiftyTwo = juce::String::repeatedString ("n", 52);
    // Worked example: " name=\"" plus 52 characters plus the closing quote is 1 + 6 + 52 + 1 = 60
    // characters, which still fits. With 53 characters it is 61, so isFactory moves to the next
    // line, indented by 2 + 6 + 1 = 9 spaces plus its own blank, giving 10.
    const auto fiftyThree = juce::String::repeatedString ("n", 53);

    // The markup characters use named entities. The accented letter, '^', '`' and the tab are
    // written as numeric character references. Every other printable ASCII character is written
    // unchanged.
    const Case cases[] = {
        { "markup characters", "Pads & \"Leads\" <1>",
          "  <Preset name=\"Pads &amp; &quot;Leads&quot; &lt;1&gt;\" isFactory=\"0\">\r\n" },
        { "accented letter", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")),
          "  <Preset name=\"Caf&#233;\" isFactory=\"0\">\r\n" },
        { "circumflex, grave accent and tab", "a^b`c\td",
          "  <Preset name=\"a&#94;b&#96;c&#9;d\" isFactory=\"0\">\r\n" },
        { "other printable characters as they are", "it's {ok} #1@100%~[x]/\\|*+=?!$,;:-()_.",
          "  <Preset name=\"it's {ok} #1@100%~[x]/\\|*+=?!$,;:-()_.\" isFactory=\"0\">\r\n" },
        { "name that just fits the line", fiftyTwo,
          "  <Preset name=\"" + fiftyTwo + "\" isFactory=\"0\">\r\n" },
        { "name that pushes the flag to the next line", fiftyThree,
          "  <Preset name=\"" + fiftyThree + "\"\r\n          isFactory=\"0\">\r\n" },
    };

    VelorineAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case saves a new preset name to the same processor, so the file grows by one preset
        // per case and the whole file text is checked again each time.
        processor.presetManager.saveCurrentStateAsPreset (c.name);

        EXPECT_TRUE (presetFileText().contains (c.writtenAs));
        // Because non-ASCII characters become numeric references, the whole file must stay valid
        // ASCII even after a name with an accented letter is saved.
        EXPECT_TRUE (juce::CharPointer_ASCII::isValidString (presetFileText().toRawUTF8(), std::numeric_limits<int>::max()));
        // Reading the file back must give the original unescaped name, so escaping and parsing
        // round-trip.
        EXPECT_TRUE (names (presetsInFile()).contains (c.name));
    }
}

// Values are written with enough digits to reproduce the float exactly. 0.3f is
// 0.30000001192092895... as a double, which is written as 0.300000011920929 and reads back to the
// same float.
TEST_F (PresetFile, SavedValuesReadBackExactly)
{
    VelorineAudioProcessor processor;
    parameter (processor, "masterLevel").setValueNotifyingHost (0.3f);
    parameter (processor, "cutoffFreq").setValueNotifyingHost (0.123456f);
    processor.presetManager.saveCurrentStateAsPreset ("Exact");

    // A new name is appended to the list, so the preset just saved is the last one in memory.
    const auto& saved = processor.presetManager.presets.back();
    const auto readBack = presetsInFile();
    // The lookup is by name rather than by position, so the check does not depend on where the
    // file puts the new preset.
    const auto found = std::find_if (readBack.begin(), readBack.end(), [] (auto& p) { return p.name == "Exact"; });

    ASSERT_NE (found, readBack.end());
    EXPECT_EQ (found->parameterValues, saved.parameterValues);
    EXPECT_FALSE (found->isFactory);
    EXPECT_TRUE (presetFileText().contains ("<Parameter name=\"masterLevel\" value=\"0.300000011920929\"/>"));
}

TEST_F (PresetFile, PresetWithoutValuesIsAnEmptyElement)
{
    VelorineAudioProcessor processor;
    // The preset is pushed straight into the list with no values, which skips the backfill done on
    // load, so the writer sees a truly empty value map.
    processor.presetManager.presets.push_back ({ "Nothing", false, {} });
    processor.presetManager.savePresetsToFile();

    // A preset with no values is written as a self-closing element, and the appended preset comes
    // last before the closing root tag.
    EXPECT_TRUE (presetFileText().endsWith ("  <Preset name=\"Nothing\" isFactory=\"0\"/>\r\n</Presets>\r\n"));
}

TEST_F (PresetFile, HandEditedFilesAreReadTolerantly)
{
    // Element tag names are matched without regard to case, but attribute names are matched
    // exactly. Every preset without filterType gains it with value 0. A repeated parameter name
    // keeps its last value. Values that are non-finite, beyond float range or unparseable are
    // dropped, while values outside 0..1 and unknown IDs are kept.
    struct Case { const char* label; const char* file; std::vector<Preset> expected; };

    const Case cases[] = {
        { "tags in capitals",
          "<PRESETS><PRESET name=\"Loud\" isFactory=\"0\"><PARAMETER name=\"masterLevel\" value=\"0.75\"/></PRESET></PRESETS>",
          { { "Loud", false, { { "filterType", 0.0f }, { "masterLevel", 0.75f } } } } },
        { "attribute names in other case are not matched",
          "<Presets><Preset Name=\"Lost\"><Parameter name=\"masterLevel\" Value=\"0.75\"/></Preset></Presets>",
          { { "", false, { { "filterType", 0.0f }, { "masterLevel", 0.0f } } } } },
        { "later parameter of the same name wins",
          "<Presets><Preset name=\"Twice\"><Parameter name=\"chorusMix\" value=\"0.2\"/>"
          "<Parameter name=\"chorusMix\" value=\"0.6\"/></Preset></Presets>",
          { { "Twice", false, { { "chorusMix", 0.6f }, { "filterType", 0.0f } } } } },
        { "any root tag",
          "<Bank><Preset name=\"Rooted\" isFactory=\"0\"><Parameter name=\"filterType\" value=\"1\"/></Preset></Bank>",
          { { "Rooted", false, { { "filterType", 1.0f } } } } },
        { "factory flag texts",
          "<Presets><Preset name=\"a\" isFactory=\"true\"/><Preset name=\"b\" isFactory=\"yes\"/>"
          "<Preset name=\"c\" isFactory=\" 1\"/><Preset name=\"d\" isFactory=\"0\"/><Preset name=\"e\" isFactory=\"false\"/>"
          "<Preset name=\"f\" isFactory=\"no\"/><Preset name=\"g\" isFactory=\"\"/><Preset name=\"h\"/></Presets>",
          { { "a", true, { { "filterType", 0.0f } } }, { "b", true, { { "filterType", 0.0f } } },
            { "c", true, { { "filterType", 0.0f } } }, { "d", false, { { "filterType", 0.0f } } },
            { "e", false, { { "filterType", 0.0f } } }, { "f", false, { { "filterType", 0.0f } } },
            { "g", false, { { "filterType", 0.0f } } }, { "h", false, { { "filterType", 0.0f } } } } },
        { "unknown IDs and values outside 0..1 kept",
          "<Presets><Preset name=\"Odd\"><Parameter name=\"wobbliness\" value=\"0.5\"/>"
          "<Parameter name=\"masterLevel\" value=\"1.5\"/><Parameter name=\"reverbMix\" value=\"-0.25\"/>"
          "<Parameter value=\"0.125\"/></Preset></Presets>",
          { { "Odd", false, { { "", 0.125f }, { "filterType", 0.0f }, { "masterLevel", 1.5f },
                              { "reverbMix", -0.25f }, { "wobbliness", 0.5f } } } } },
        { "values that are not finite or whose exponent is too long to read dropped",
          "<Presets><Preset name=\"Broken\"><Parameter name=\"masterLevel\" value=\"nan\"/>"
          "<Parameter name=\"chorusMix\" value=\"inf\"/><Parameter name=\"reverbMix\" value=\"-inf\"/>"
          "<Parameter name=\"cutoffFreq\" value=\"1e39\"/><Parameter name=\"filterType\" value=\"nan\"/>"
          "<Parameter name=\"chorusDepth\" value=\"1e-2147483648\"/><Parameter name=\"ampAttack\" value=\"2.5e-0001\"/>"
          "<Parameter name=\"waveform\" value=\"0.5\"/></Preset></Presets>",
          { { "Broken", false, { { "ampAttack", 0.25f }, { "filterType", 0.0f }, { "waveform", 0.5f } } } } },
        { "other elements and text skipped",
          "<Presets>stray text<Comment/><Preset name=\"Plain\"><Note/>more text"
          "<Parameter name=\"filterType\" value=\"0.5\"/></Preset></Presets>",
          { { "Plain", false, { { "filterType", 0.5f } } } } },
        { "missing name and repeated names kept in file order",
          "<Presets><Preset isFactory=\"1\"/><Preset name=\"Same\"/><Preset name=\"Same\" isFactory=\"1\"/></Presets>",
          { { "", true, { { "filterType", 0.0f } } }, { "Same", false, { { "filterType", 0.0f } } },
            { "Same", true, { { "filterType", 0.0f } } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        writePresetFile (c.file);

        VelorineAudioProcessor processor;
        const auto& presets = processor.presetManager.presets;

        // None of these names matches a factory name exactly, so the ten factory presets are
        // appended after the file's presets. That is why the comparison only covers the first
        // c.expected.size() entries.
        ASSERT_EQ (presets.size(), c.expected.size() + (size_t) factoryNames.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (presets[i].name, c.expected[i].name) << "preset " << i;
            EXPECT_EQ (presets[i].isFactory, c.expected[i].isFactory) << "preset " << i;
            EXPECT_EQ (presets[i].parameterValues, c.expected[i].parameterValues) << "preset " << i;
        }
    }
}

TEST_F (PresetFile, PresetsWithoutFilterTypeAreBackfilledAndRewritten)
{
    writePresetFile ("<Presets><Preset name=\"Old\" isFactory=\"0\"><Parameter name=\"masterLevel\" value=\"0.5\"/>"
                     "</Preset></Presets>");

    VelorineAudioProcessor processor;

    EXPECT_TRUE (presetFileText().contains ("  <Preset name=\"Old\" isFactory=\"0\">\r\n"
                                            "    <Parameter name=\"filterType\" value=\"0.0\"/>\r\n"
                                            "    <Parameter name=\"masterLevel\" value=\"0.5\"/>\r\n"
                                            "  </Preset>\r\n"));
}

TEST_F (PresetFile, MissingOrUnreadableFilesStartFromTheFactoryBank)
{
    // The checked-in bank is the expected file content after every case, whatever state the file
    // was in beforehand.
    const auto golden = fixture ("presets/factory-bank.xml").loadFileAsString();

    struct Case { const char* label; std::function<void()> prepare; juce::String keptAside; };
    const Case cases[] = {
        { "no file", [] {}, {} },
        { "empty file", [] { writePresetFile ({}); }, {} },
        { "truncated file", [&] { writePresetFile (golden.substring (0, 400)); }, golden.substring (0, 400) },
        { "not XML", [] { writePresetFile ("my presets, one per line"); }, "my presets, one per line" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // SetUp is called again so that each case starts from the fixture's initial state instead
        // of the previous case's files.
        SetUp();
        c.prepare();

        VelorineAudioProcessor processor;

        EXPECT_EQ (processor.presetManager.getPresetNames(), factoryNames);
        EXPECT_EQ (presetFileText(), golden);

        const auto aside = filesKeptAside();
        // Exactly one set-aside file is expected when the case has content to keep, and none when
        // it does not.
        ASSERT_EQ (aside.size(), c.keptAside.isEmpty() ? 0 : 1);
        if (! aside.isEmpty())
            EXPECT_EQ (aside.getFirst().loadFileAsString(), c.keptAside);
    }
}

TEST_F (PresetFile, UnreadableFilesKeptAsideNeverOverwriteEachOther)
{
    // Each pass writes a different truncated file and destroys its processor at the end of the
    // loop body. This means the second set-aside must get a name distinct from the first rather
    // than replacing it.
    for (int i = 0; i < 2; ++i)
    {
        writePresetFile ("<Presets><Preset name=\"cut off" + juce::String (i));
        VelorineAudioProcessor processor;
    }

    EXPECT_EQ (filesKeptAside().size(), 2);
}

TEST_F (PresetFile, FolderInPlaceOfTheFileIsLeftAlone)
{
    // A directory sits where the preset file should be, with a file inside it that belongs to
    // someone else.
    presetFile().createDirectory();
    presetFile().getChildFile ("inside.txt").replaceWithText ("mine");

    VelorineAudioProcessor processor;
    processor.presetManager.saveCurrentStateAsPreset ("Mine");

    // The instance works in memory: 10 factory presets plus "Mine" gives 11. The directory and its
    // content must survive the attempted save.
    EXPECT_EQ (processor.presetManager.presets.size(), 11u);
    EXPECT_TRUE (presetFile().isDirectory());
    EXPECT_EQ (presetFile().getChildFile ("inside.txt").loadFileAsString(), "mine");
}

TEST_F (PresetFile, FileInPlaceOfTheFolderLeavesTheInstanceWorkingInMemory)
{
    // The parent must exist before replaceWithText can put a plain file where the preset folder
    // should be.
    presetFolder().getParentDirectory().createDirectory();
    ASSERT_TRUE (presetFolder().replaceWithText ("not a folder"));

    VelorineAudioProcessor processor;
    processor.presetManager.saveCurrentStateAsPreset ("Mine");

    EXPECT_EQ (processor.presetManager.getPresetNames().size(), 11);
    EXPECT_EQ (presetFolder().loadFileAsString(), "not a folder");
    // The pattern checks that no leftover files matching *_temp* remain in the parent after the
    // write attempts fail.
    EXPECT_EQ (presetFolder().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0);
}

//==============================================================================
TEST_F (PresetFile, PresetsSavedByTwoInstancesBothSurvive)
{
    // Both instances are built before either one saves, so each starts from the same 10 factory
    // presets.
    VelorineAudioProcessor first, second;

    first.presetManager.saveCurrentStateAsPreset ("From First");
    second.presetManager.saveCurrentStateAsPreset ("From Second");

    const auto inFile = names (presetsInFile());
    EXPECT_TRUE (inFile.contains ("From First"));
    EXPECT_TRUE (inFile.contains ("From Second"));
    // When the second instance saves, it picks up the first's preset from the file, placing it at
    // 11 after its own at 10. The file then holds 10 + 2 = 12 presets.
    EXPECT_EQ (second.presetManager.getPresetNames().indexOf ("From First"), 11);
    EXPECT_EQ (inFile.size(), 12);
}

TEST_F (PresetFile, PresetDeletedHereIsNotBroughtBackBySomeoneElsesSave)
{
    writePresetFile ("<Presets><Preset name=\"Old\"/></Presets>");
    // Both instances load "Old". The second's save puts "From Second" in the file before the first
    // deletes "Old".
    VelorineAudioProcessor first, second;

    second.presetManager.saveCurrentStateAsPreset ("From Second");
    // The delete must merge with the file: it drops "Old" but keeps the preset the other instance
    // added, and the deleted preset must not come back.
    first.presetManager.deletePreset (indexOf (first.presetManager, "Old"));

    const auto inFile = names (presetsInFile());
    EXPECT_FALSE (inFile.contains ("Old"));
    EXPECT_TRUE (inFile.contains ("From Second"));
    EXPECT_FALSE (first.presetManager.getPresetNames().contains ("Old"));
}

// Only the second instance changes "Shared". The first's later save, of an unrelated preset, must
// therefore take the file's newer copy rather than write back its stale one.
TEST_F (PresetFile, PresetChangedElsewhereReplacesAnUntouchedCopy)
{
    writePresetFile ("<Presets><Preset name=\"Shared\"><Parameter name=\"masterLevel\" value=\"0.1\"/></Preset></Presets>");
    VelorineAudioProcessor first, second;

    parameter (second, "masterLevel").setValueNotifyingHost (0.9f);
    second.presetManager.saveCurrentStateAsPreset ("Shared");
    first.presetManager.saveCurrentStateAsPreset ("From First");

    const auto inFile = presetsInFile();
    EXPECT_EQ (inFile.front().name, "Shared");
    EXPECT_FLOAT_EQ (inFile.front().parameterValues.at ("masterLevel"), 0.9f);
    // The second instance saved all 22 parameters, so the file's copy has 22 values where the
    // original had only two, counting the backfilled filterType.
    EXPECT_EQ (inFile.front().parameterValues.size(), 22u);
    // The first instance's in-memory list is also updated to the newer copy.
    EXPECT_EQ (first.presetManager.presets.front(), inFile.front());
}

// Both instances change "Shared", and the later save wins. Here that is the first instance's 0.25.
TEST_F (PresetFile, PresetChangedHereAndElsewhereKeepsTheLaterSave)
{
    writePresetFile ("<Presets><Preset name=\"Shared\"><Parameter name=\"masterLevel\" value=\"0.1\"/></Preset></Presets>");
    VelorineAudioProcessor first, second;

    parameter (second, "masterLevel").setValueNotifyingHost (0.9f);
    second.presetManager.saveCurrentStateAsPreset ("Shared");
    parameter (first, "masterLevel").setValueNotifyingHost (0.25f);
    first.presetManager.saveCurrentStateAsPreset ("Shared");

    EXPECT_FLOAT_EQ (presetsInFile().front().parameterValues.at ("masterLevel"), 0.25f);
}

TEST_F (PresetFile, FileCannotPullOtherFilesIntoTheList)
{
    // The DOCTYPE refers to an external file that defines the entity used in the name. Reading the
    // preset file must not pull that file's text into any preset name.
    writePresetFile ("<?xml version=\"1.0\"?>\n<!DOCTYPE Presets SYSTEM \"names.dtd\">\n"
                     "<Presets><Preset name=\"&outside;\"/></Presets>");
    presetFolder().getChildFile ("names.dtd").replaceWithText ("<!ENTITY outside \"text from another file\">");

    VelorineAudioProcessor processor;

    for (const auto& name : processor.presetManager.getPresetNames())
        EXPECT_FALSE (name.contains ("another file")) << name;
}
