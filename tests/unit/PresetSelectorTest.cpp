/*
 * Tests for the preset selector, run against a processor that holds the factory bank plus two user
 * presets, "Mine" saved at master level 0.9 and "Other" at 0.1. Each test calls open() to build a
 * fresh selector and a SelectorDriver, which acts as a user would and dispatches pending messages
 * after each action so that asynchronous updates land before the checks. Table-driven tests rerun
 * SetUp and TearDown for each case, so every case starts from the same two user presets. The
 * checks compare what the box shows, whether delete is enabled, the manager's list and current
 * index, and the preset file's text.
 */
#include "editor/PluginEditor.h"
#include "editor/PresetSelector.h"
#include "ControlTestSupport.h"
#include "ParameterIDs.h"
#include "PresetTestSupport.h"
#include "XDisplay.h"

#include <functional>

using namespace PresetTestSupport;

namespace
{
    // Drives a preset selector and its dialogs the way a user does: picks from the list, clicks
    // the buttons, types into the dialog and presses its buttons or keys.
    class SelectorDriver
    {
    public:
        SelectorDriver (PresetSelector& s, VelorineAudioProcessor& p) : selector (s), processor (p) {}

        // These rely on the selector adding the box, the save button and the delete button as its
        // first three children, in that order; any other order makes a cast yield null, and the
        // dereference then fails.
        juce::ComboBox& box() { return *dynamic_cast<juce::ComboBox*> (selector.getChildComponent (0)); }
        juce::Button& saveButton() { return *dynamic_cast<juce::Button*> (selector.getChildComponent (1)); }
        juce::Button& deleteButton() { return *dynamic_cast<juce::Button*> (selector.getChildComponent (2)); }

        // A pick from the open list, which the box announces asynchronously.
        void choose (const juce::String& itemText)
        {
            // Every item whose text matches is selected in turn, so with duplicate texts the last
            // one wins. Selecting the id that is already selected causes no change, which is what
            // PickingTheItemAlreadyShownLoadsNothing relies on.
            for (int i = 0; i < box().getNumItems(); ++i)
                if (box().getItemText (i) == itemText)
                    box().setSelectedId (box().getItemId (i));

            settle();
        }

        void click (juce::Button& button)
        {
            // The click's effect is delivered through the message queue, so settle() runs first;
            // only then is a dialog opened by this click modal and ready to be recorded.
            button.triggerClick();
            settle();

            // The framework describes an alert to assistive technology by its title and message.
            if (auto* open = dialog())
                dialogsSeen.add (open->getDescription());
        }

        void clickSave() { click (saveButton()); }
        void clickDelete() { click (deleteButton()); }

        void type (const juce::String& text)
        {
            // A failed ASSERT here returns only from this helper, not from the test; the later
            // steps still run, and their own checks report the fallout.
            ASSERT_NE (dialog(), nullptr);
            ASSERT_NE (dialog()->getTextEditor ("presetName"), nullptr);
            // "presetName" is the name the save dialog gives its text field; typing replaces the
            // whole text rather than appending to it.
            dialog()->getTextEditor ("presetName")->setText (text);
        }

        void press (const juce::String& buttonText)
        {
            ASSERT_NE (dialog(), nullptr);
            // Buttons are matched by their exact caption among the alert's direct children; after
            // the click, settle() lets the dialog's callback run and the modal state unwind.
            for (auto* child : dialog()->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == buttonText)
                {
                    button->triggerClick();
                    settle();
                    return;
                }

            FAIL() << "the dialog has no button " << buttonText;
        }

        void pressKey (int keyCode)
        {
            ASSERT_NE (dialog(), nullptr);
            // The key goes straight to the alert window's keyPressed handler, not through the OS
            // focus. In the flows below, return answers a warning and escape dismisses a save or
            // delete dialog.
            juce::Component& focused = *dialog();
            focused.keyPressed (juce::KeyPress (keyCode));
            settle();
        }

        // Clicking save opens the name dialog, so type() and press() find it modal; a click that
        // opens no dialog makes both fail.
        void saveAs (const juce::String& name)
        {
            clickSave();
            type (name);
            press ("Save");
        }

        // What the host stores with a project, and gives back when it reopens it: the restore sets
        // the preset index without loading anything and without telling the selector.
        juce::MemoryBlock hostState()
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            return state;
        }

        void restoreHostState (const juce::MemoryBlock& state)
        {
            // The size is narrowed to int because setStateInformation takes an int byte count.
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            settle();
        }

        void turn (const char* parameterID, float normalised)
        {
            // The value is normalised to the range 0 to 1, the same scale that getValue() returns
            // in the checks.
            processor.parameters.getParameter (parameterID)->setValueNotifyingHost (normalised);
            settle();
        }

        // This is static because the modal component belongs to the whole process, not to one
        // selector. It returns null when nothing is modal or when the modal component is not an
        // alert.
        static juce::AlertWindow* dialog()
        {
            return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        }

        static void settle() { controls::dispatchPendingMessages(); }

        // Holds one entry per click that left a dialog open, in the order they appeared; dialogs
        // opened by press() or pressKey() are not recorded. The flows compare it as a whole list.
        juce::StringArray dialogsSeen;

    private:
        PresetSelector& selector;
        VelorineAudioProcessor& processor;
    };

    // Returns the non-factory names in list order, so the checks also catch where a saved preset
    // lands.
    juce::StringArray userPresets (const PresetManager& manager)
    {
        juce::StringArray names;
        for (const auto& preset : manager.presets)
            if (! preset.isFactory)
                names.add (preset.name);
        return names;
    }

    // An index of -1 or one past the end gives an empty string, which the flows expect as "" after
    // a restore with no preset loaded.
    juce::String currentPresetName (const PresetManager& manager)
    {
        const int current = manager.currentPresetIndex;
        return manager.isValidIndex (current) ? manager.presets[static_cast<size_t> (current)].name : juce::String();
    }

    // Returns -1 when no entry has this name, and the first index when several do.
    int indexOf (const PresetManager& manager, const juce::String& name)
    {
        return manager.getPresetNames().indexOf (name);
    }

    // The factory bank and, after it, two user presets that differ in their master level.
    class PresetSelectorFixture : public PresetTest
    {
    protected:
        void SetUp() override
        {
            PresetTest::SetUp();
            // The processor is created after the base setup, and the two saves below add their
            // presets to its manager.
            processor = std::make_unique<VelorineAudioProcessor>();
            const CapturedOutput quiet;
            auto& master = *processor->parameters.getParameter (ParameterIDs::masterLevel);
            // The two user presets differ only in master level, so a load can be detected by
            // reading master back; afterwards the live value is left at 0.1.
            master.setValueNotifyingHost (0.9f);
            manager().saveCurrentStateAsPreset ("Mine");
            master.setValueNotifyingHost (0.1f);
            manager().saveCurrentStateAsPreset ("Other");
        }

        void TearDown() override
        {
            // The selector is destroyed first, and settle() then delivers whatever that left
            // queued, before the next case or test begins.
            selector.reset();
            SelectorDriver::settle();
        }

        PresetManager& manager() { return processor->presetManager; }

        SelectorDriver& open()
        {
            // Each call replaces the selector and the driver, so a reference returned by an
            // earlier call must not be used afterwards. A width of 250 and a height of 45 give the
            // layout checked in the first test.
            selector = std::make_unique<PresetSelector> (manager());
            selector->setBounds (0, 0, 250, 45);
            driver = std::make_unique<SelectorDriver> (*selector, *processor);
            return *driver;
        }

        std::unique_ptr<VelorineAudioProcessor> processor;
        std::unique_ptr<PresetSelector> selector;
        std::unique_ptr<SelectorDriver> driver;
    };

    class PresetSelectorTest : public PresetSelectorFixture {};

    // These open real dialogs, which are top-level windows: the test command runs them under a
    // virtual X server.
    class PresetDialogs : public PresetSelectorFixture
    {
    protected:
        void SetUp() override
        {
            // The error handler is installed before any window exists, so it is in place for the
            // dialogs that the test opens.
            XDisplay::installForgivingErrorHandler();
            PresetSelectorFixture::SetUp();
        }
    };
}

// At 250 by 45, delete sits flush with the right edge at 220 (250 - 30), save sits 5 further left
// at 185, and the box spans 5 to 175. The y of 7 is (45 - 30) / 2 rounded down, and the box height
// is 45 - 10.
TEST_F (PresetSelectorTest, LaysOutTheBoxAndTwoButtonsFromTheRightEdge)
{
    auto& ui = open();
    EXPECT_EQ (ui.box().getBounds(), juce::Rectangle<int> (5, 5, 170, 35));
    EXPECT_EQ (ui.saveButton().getBounds(), juce::Rectangle<int> (185, 7, 30, 30));
    EXPECT_EQ (ui.deleteButton().getBounds(), juce::Rectangle<int> (220, 7, 30, 30));

    // Too narrow for both slots: the buttons keep their size and the box shrinks to nothing.
    selector->setBounds (0, 0, 50, 20);
    // At 50 by 20 the buttons keep 30 by 30 and centre at y = (20 - 30) / 2 = -5; the box gets
    // what is left, which here is zero width.
    EXPECT_EQ (ui.deleteButton().getBounds(), juce::Rectangle<int> (20, -5, 30, 30));
    EXPECT_EQ (ui.saveButton().getBounds(), juce::Rectangle<int> (5, -5, 30, 30));
    EXPECT_EQ (ui.box().getBounds(), juce::Rectangle<int> (5, 5, 0, 10));
}

// Ids start at 1 because the combo box reserves id 0 to mean that nothing is selected.
TEST_F (PresetSelectorTest, ListsEveryPresetUnderItsIndexPlusOne)
{
    auto& ui = open();
    const auto names = manager().getPresetNames();
    ASSERT_EQ (ui.box().getNumItems(), names.size());

    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (ui.box().getItemText (i), names[i]);
        EXPECT_EQ (ui.box().getItemId (i), i + 1);
    }
}

TEST_F (PresetSelectorTest, ShowsThePresetLoadedLastOrElseTheFirstWithoutLoadingIt)
{
    // Index 10 is "Mine", the first entry after the ten factory presets. Both -1 and the
    // out-of-range 99 fall back to showing index 0. An unchanged index and an unchanged master
    // value prove that opening the selector loaded nothing.
    struct Case { const char* name; int restoredIndex; const char* shown; bool deleteEnabled; };
    const Case cases[] = {
        { "nothing loaded", -1, "Dark Drone", false },
        { "a user preset restored from the host's state", 10, "Mine", true },
        { "a factory preset restored", 1, "Bright Pad", false },
        { "an index beyond the list", 99, "Dark Drone", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manager().setCurrentPresetIndex (c.restoredIndex);
        const auto masterBefore = processor->parameters.getParameter (ParameterIDs::masterLevel)->getValue();

        auto& ui = open();
        // A second settle() lets any update that the selector posted while being built run before
        // the box is read.
        SelectorDriver::settle();

        EXPECT_EQ (ui.box().getText(), c.shown);
        EXPECT_EQ (ui.deleteButton().isEnabled(), c.deleteEnabled);
        EXPECT_EQ (manager().currentPresetIndex, c.restoredIndex);
        EXPECT_EQ (processor->parameters.getParameter (ParameterIDs::masterLevel)->getValue(), masterBefore);
    }
}

TEST_F (PresetSelectorTest, FirstPresetShownIsDeletableWhenItIsAUserPreset)
{
    // A preset read from the file stands at index 0, ahead of the factory entries, so it is the
    // one shown first, and delete is enabled for it.
    writePresetFile (R"(<Presets><Preset name="Early" isFactory="0"/></Presets>)");
    // The processor is rebuilt so that it reads the file just written.
    processor = std::make_unique<VelorineAudioProcessor>();

    auto& ui = open();
    EXPECT_EQ (ui.box().getText(), "Early");
    EXPECT_TRUE (ui.deleteButton().isEnabled());
}

// The framework's box skips items whose text is empty, which would shift every later item by one.
TEST_F (PresetSelectorTest, NamelessPresetIsListedAndEveryPresetLoadsByItsOwnIndex)
{
    writePresetFile (R"(<Presets>
                          <Preset name="First" isFactory="0"><Parameter name="cutoffFreq" value="0.1"/></Preset>
                          <Preset name="" isFactory="0"><Parameter name="cutoffFreq" value="0.4"/></Preset>
                          <Preset name="Third" isFactory="0"><Parameter name="cutoffFreq" value="0.7"/></Preset>
                        </Presets>)");
    processor = std::make_unique<VelorineAudioProcessor>();
    auto& ui = open();

    // The 3 presets from the file plus the 10 factory presets give 13 items; the nameless one at
    // index 1 keeps id 2, so nothing after it shifts.
    ASSERT_EQ (ui.box().getNumItems(), 13);
    EXPECT_EQ (ui.box().getItemText (1), PresetSelector::unnamedPresetText);
    EXPECT_EQ (ui.box().getItemId (1), 2);

    struct Case { const char* item; int index; float cutoff; };
    // The cases run in reverse order, so each pick changes the selection and really loads. The
    // nameless preset is picked by its substitute text, and each load is told apart by its cutoff.
    const Case cases[] = { { "Third", 2, 0.7f }, { PresetSelector::unnamedPresetText, 1, 0.4f }, { "First", 0, 0.1f } };

    const CapturedOutput quiet;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        ui.choose (c.item);
        EXPECT_EQ (manager().currentPresetIndex, c.index);
        EXPECT_NEAR (processor->parameters.getParameter (ParameterIDs::cutoffFreq)->getValue(), c.cutoff, 0.01f);
    }
}

// With nothing loaded, the box already shows "Dark Drone". Picking it again changes no id, so the
// index stays -1 and nothing is printed.
TEST_F (PresetSelectorTest, PickingTheItemAlreadyShownLoadsNothing)
{
    auto& ui = open();
    const CapturedOutput lines;
    ui.choose ("Dark Drone");

    EXPECT_EQ (manager().currentPresetIndex, -1);
    EXPECT_TRUE (lines.lines().isEmpty());
}

// The host restores set the index without telling the selector. The box then still shows "Mine"
// with delete enabled, while the manager points at "Bright Pad" or at nothing, and the click
// answers with a warning. Saving under a new name shows that name but leaves the loaded preset
// current, so a later delete asks about the preset loaded before.
TEST_F (PresetDialogs, PresetFlowsAsAUserMeetsThem)
{
    struct Flow
    {
        const char* name;
        std::function<void (SelectorDriver&)> steps;
        juce::StringArray dialogs;
        juce::StringArray userPresetsAfter;
        const char* currentAfter;
        const char* shownAfter;
        bool deleteEnabledAfter;
        bool fileWritten;
    };

    const juce::StringArray bothUserPresets { "Mine", "Other" };
    const juce::StringArray noDialog;
    const juce::String saveDialog = "Save Preset. Enter a name for this preset:";

    const Flow flows[] = {
        { "choose a factory preset", [] (SelectorDriver& ui) { ui.choose ("Bright Pad"); },
          noDialog, bothUserPresets, "Bright Pad", "Bright Pad", false, false },
        { "choose a user preset", [] (SelectorDriver& ui) { ui.choose ("Mine"); },
          noDialog, bothUserPresets, "Mine", "Mine", true, false },
        { "save under a new name: shown, not loaded",
          [] (SelectorDriver& ui) { ui.choose ("Mine"); ui.saveAs ("Fresh"); },
          { saveDialog }, { "Mine", "Other", "Fresh" }, "Mine", "Fresh", true, true },
        { "overwrite the current user preset",
          [] (SelectorDriver& ui) { ui.choose ("Mine"); ui.turn (ParameterIDs::cutoffFreq, 0.123f); ui.saveAs ("Mine"); },
          { saveDialog }, bothUserPresets, "Mine", "Mine", true, true },
        { "save over the factory preset loaded last",
          [] (SelectorDriver& ui) { ui.choose ("Bright Pad"); ui.turn (ParameterIDs::cutoffFreq, 0.123f); ui.saveAs ("Bright Pad"); },
          { saveDialog }, { "Bright Pad", "Mine", "Other" }, "Bright Pad", "Bright Pad", true, true },
        { "delete the current user preset, then the first preset loads",
          [] (SelectorDriver& ui) { ui.choose ("Mine"); ui.clickDelete(); ui.press ("Delete"); },
          { "Delete Preset. Are you sure you want to delete 'Mine'?" }, { "Other" }, "Dark Drone", "Dark Drone", false, true },
        { "delete after saving under a new name asks about the preset loaded before",
          [] (SelectorDriver& ui) { ui.choose ("Other"); ui.saveAs ("Fresh"); ui.clickDelete(); ui.press ("Delete"); },
          { saveDialog, "Delete Preset. Are you sure you want to delete 'Other'?" }, { "Mine", "Fresh" },
          "Dark Drone", "Dark Drone", false, true },
        { "a factory preset offers no delete button",
          [] (SelectorDriver& ui) { ui.choose ("Bright Pad"); ui.clickDelete(); },
          noDialog, bothUserPresets, "Bright Pad", "Bright Pad", false, false },
        { "refuse a factory preset that the host restored while the editor was open",
          [] (SelectorDriver& ui)
          {
              ui.choose ("Bright Pad");
              const auto withFactoryPreset = ui.hostState();
              ui.choose ("Mine");
              ui.restoreHostState (withFactoryPreset);
              ui.clickDelete();
              ui.press ("OK");
          },
          { "Cannot Delete Factory Preset. Factory presets cannot be deleted." }, bothUserPresets,
          "Bright Pad", "Mine", true, false },
        { "refuse when the host restored a state with no preset loaded",
          [] (SelectorDriver& ui)
          {
              const auto withoutPreset = ui.hostState();
              ui.choose ("Mine");
              ui.restoreHostState (withoutPreset);
              ui.clickDelete();
              ui.pressKey (juce::KeyPress::returnKey);
          },
          { "No Preset Selected. Please select a preset to delete." }, bothUserPresets, "", "Mine", true, false },
        { "cancel the save dialog",
          [] (SelectorDriver& ui) { ui.choose ("Mine"); ui.clickSave(); ui.type ("Fresh"); ui.press ("Cancel"); },
          { saveDialog }, bothUserPresets, "Mine", "Mine", true, false },
        { "escape from the save dialog",
          [] (SelectorDriver& ui) { ui.clickSave(); ui.type ("Fresh"); ui.pressKey (juce::KeyPress::escapeKey); },
          { saveDialog }, bothUserPresets, "", "Dark Drone", false, false },
        { "save with an empty name",
          [] (SelectorDriver& ui) { ui.clickSave(); ui.press ("Save"); },
          { saveDialog }, bothUserPresets, "", "Dark Drone", false, false },
        { "cancel the delete confirmation",
          [] (SelectorDriver& ui) { ui.choose ("Mine"); ui.clickDelete(); ui.pressKey (juce::KeyPress::escapeKey); },
          { "Delete Preset. Are you sure you want to delete 'Mine'?" }, bothUserPresets, "Mine", "Mine", true, false },
    };

    for (const auto& flow : flows)
    {
        SCOPED_TRACE (flow.name);
        // Each flow rebuilds the processor and its two user presets. The file text is read after
        // that, so fileWritten reflects only the flow's own steps.
        SetUp();
        const auto fileBefore = presetFileText();
        auto& ui = open();

        {
            // Output is captured only while the steps run, and the captured text is not checked.
            const CapturedOutput quiet;
            flow.steps (ui);
        }

        EXPECT_EQ (SelectorDriver::dialog(), nullptr) << "a dialog is left open";
        EXPECT_EQ (ui.dialogsSeen, flow.dialogs);
        EXPECT_EQ (userPresets (manager()), flow.userPresetsAfter);
        EXPECT_EQ (currentPresetName (manager()), flow.currentAfter);
        EXPECT_EQ (ui.box().getText(), flow.shownAfter);
        EXPECT_EQ (ui.deleteButton().isEnabled(), flow.deleteEnabledAfter);
        EXPECT_EQ (presetFileText() != fileBefore, flow.fileWritten);
        // Compares whole Preset values, not just names, so a stale file entry fails the check even
        // when the names agree.
        EXPECT_EQ (presetsInFile(), manager().presets) << "the file holds what the list shows";
        TearDown();
    }
}

TEST_F (PresetDialogs, SavedPresetHoldsTheCurrentValues)
{
    auto& ui = open();
    const CapturedOutput quiet;
    ui.turn (ParameterIDs::cutoffFreq, 0.123f);
    ui.clickSave();
    ui.type ("  Spaced name ");
    saveRendering (renderComponent (*SelectorDriver::dialog()), "save-dialog");
    ui.press ("Save");

    // The leading and trailing spaces are part of the expected name, so any trimming of the typed
    // name would make this lookup return -1.
    const int saved = indexOf (manager(), "  Spaced name ");
    ASSERT_GE (saved, 0) << "the name is kept exactly as typed";
    // at() throws if the saved preset lacks the cutoff entry, which fails the test instead of
    // comparing against a default.
    EXPECT_EQ (manager().presets[static_cast<size_t> (saved)].parameterValues.at (ParameterIDs::cutoffFreq),
               processor->parameters.getParameter (ParameterIDs::cutoffFreq)->getValue());
}

// A deletion confirmed after the list moved deletes the preset the user confirmed, or nothing;
// never whichever preset now stands at the confirmed position.
TEST_F (PresetDialogs, ConfirmedDeletionActsOnThePresetThatWasConfirmed)
{
    struct Case
    {
        const char* name;
        const char* confirmed;
        std::function<void (PresetManager&)> meanwhile;
        juce::StringArray userPresetsAfter;
    };

    // "Bright Pad" here is a user preset that stands before "Mine" and "Other", so removing it
    // shifts both down by one. In the last case "Other" was last, and its old position is then
    // past the end; the deletion must still find "Other" by identity.
    const Case cases[] = {
        { "list unchanged", "Mine", [] (PresetManager&) {}, { "Bright Pad", "Other" } },
        { "a preset before it was removed", "Mine",
          [] (PresetManager& m) { m.deletePreset (indexOf (m, "Bright Pad")); }, { "Other" } },
        { "the confirmed preset itself was removed", "Mine",
          [] (PresetManager& m) { m.deletePreset (indexOf (m, "Mine")); }, { "Bright Pad", "Other" } },
        { "the last preset moved out of range", "Other",
          [] (PresetManager& m) { m.deletePreset (indexOf (m, "Bright Pad")); }, { "Mine" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        const CapturedOutput quiet;
        // A user preset ahead of the others, which can then be removed from under the dialog.
        manager().saveCurrentStateAsPreset ("Bright Pad");
        auto& ui = open();

        ui.choose (c.confirmed);
        ui.clickDelete();
        // The change runs directly on the manager while the confirmation is still modal, just as
        // another route changing the list would.
        c.meanwhile (manager());
        ui.press ("Delete");

        EXPECT_EQ (userPresets (manager()), c.userPresetsAfter);
        TearDown();
    }
}

// The host may close the editor while a dialog is open; the dialog closes with it.
TEST_F (PresetDialogs, ClosingTheEditorClosesItsDialogAndChangesNothing)
{
    struct Case { const char* name; std::function<void (SelectorDriver&)> openDialog; };
    const Case cases[] = {
        { "save dialog with a name typed", [] (SelectorDriver& ui) { ui.clickSave(); ui.type ("Unsaved"); } },
        { "delete confirmation", [] (SelectorDriver& ui) { ui.choose ("Mine"); ui.clickDelete(); } },
        { "warning", [] (SelectorDriver& ui)
          {
              const auto withoutPreset = ui.hostState();
              ui.choose ("Mine");
              ui.restoreHostState (withoutPreset);
              ui.clickDelete();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        const CapturedOutput quiet;
        auto editor = std::make_unique<VelorineAudioProcessorEditor> (*processor);
        PresetSelector* editorsSelector = nullptr;
        // The selector is found among the editor's direct children; if there were several, the
        // last one found would be used.
        for (auto* child : editor->getChildren())
            if (auto* found = dynamic_cast<PresetSelector*> (child))
                editorsSelector = found;
        ASSERT_NE (editorsSelector, nullptr);

        SelectorDriver ui (*editorsSelector, *processor);
        c.openDialog (ui);
        ASSERT_NE (SelectorDriver::dialog(), nullptr);
        // The snapshots are taken with the dialog open, so the check covers only what closing the
        // editor does.
        const auto fileBefore = presetFileText();
        const auto presetsBefore = manager().presets;

        // Destroying the editor while its dialog is modal must take the dialog's window with it;
        // settle() then flushes any callback this triggers, before the desktop's window count is
        // read.
        editor.reset();
        SelectorDriver::settle();

        EXPECT_EQ (SelectorDriver::dialog(), nullptr);
        EXPECT_TRUE (juce::Desktop::getInstance().getNumComponents() == 0) << "a window outlived the editor";
        EXPECT_EQ (manager().presets, presetsBefore);
        EXPECT_EQ (presetFileText(), fileBefore);
        TearDown();
    }
}
