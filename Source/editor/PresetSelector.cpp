#include "editor/PresetSelector.h"
#include "editor/Argb.h"
#include "presets/PresetManager.h"

#include <BinaryData.h>

namespace
{
    constexpr Argb boxBackgroundColour { 0xff2d3a5c };
    constexpr Argb noOverlay { 0x00000000 };

    constexpr float normalOpacity = 1.0f;
    constexpr float hoveredOpacity = 0.8f;
    constexpr float pressedOpacity = 1.0f;

    constexpr int buttonSlotWidth = 35;
    constexpr int buttonInset = 5;
    constexpr int buttonSize = 30;
    constexpr int boxInset = 5;

    constexpr int saveResult = 1;
    constexpr int deleteResult = 1;
    constexpr const char* presetNameField = "presetName";

    int itemIdForIndex (int index) { return index + 1; }
    int indexForItemId (int itemId) { return itemId - 1; }
    constexpr int noItemId = 0;

    juce::KeyPress returnKey() { return juce::KeyPress (juce::KeyPress::returnKey); }
    juce::KeyPress escapeKey() { return juce::KeyPress (juce::KeyPress::escapeKey); }
}

PresetSelector::PresetSelector (PresetManager& manager)
    : presetManager (manager)
{
    addAndMakeVisible (presetBox);
    presetBox.addListener (this);
    presetBox.setLookAndFeel (&comboLookAndFeel);
    RoundedComboBoxLookAndFeel::colourBox (presetBox, boxBackgroundColour);

    setUpButton (saveButton, BinaryData::preset_save_png, BinaryData::preset_save_pngSize);
    saveButton.onClick = [this] { saveButtonClicked(); };

    setUpButton (deleteButton, BinaryData::preset_delete_png, BinaryData::preset_delete_pngSize);
    deleteButton.onClick = [this] { deleteButtonClicked(); };

    refreshPresetList();
}

PresetSelector::~PresetSelector()
{
    // Closing the dialog first: its pending callback then finds the selector gone and does nothing.
    openDialog.reset();
    presetBox.setLookAndFeel (nullptr);
    presetBox.removeListener (this);
}

void PresetSelector::setUpButton (juce::ImageButton& button, const void* imageData, int imageSize)
{
    addAndMakeVisible (button);

    const auto image = juce::ImageCache::getFromMemory (imageData, imageSize);
    button.setImages (true, true, true,
                      image, normalOpacity, noOverlay,
                      image, hoveredOpacity, noOverlay,
                      image, pressedOpacity, noOverlay);
}

void PresetSelector::paint (juce::Graphics&)
{
}

void PresetSelector::resized()
{
    const int width = getWidth();
    const int buttonY = (getHeight() - buttonSize) / 2;

    const int deleteSlot = width - juce::jmin (width, buttonSlotWidth);
    deleteButton.setBounds (deleteSlot + buttonInset, buttonY, buttonSize, buttonSize);

    const int saveSlot = deleteSlot - juce::jmin (deleteSlot, buttonSlotWidth);
    saveButton.setBounds (saveSlot + buttonInset, buttonY, buttonSize, buttonSize);

    presetBox.setBounds (boxInset, boxInset, juce::jmax (0, saveSlot - 2 * boxInset),
                         juce::jmax (0, getHeight() - 2 * boxInset));
}

void PresetSelector::comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged)
{
    if (comboBoxThatHasChanged != &presetBox)
        return;

    // By item ID, not by position: the ID is always the preset's index.
    const int index = indexForItemId (presetBox.getSelectedId());

    if (index < 0)
        return;

    presetManager.loadPreset (index);
    deleteButton.setEnabled (! presetManager.isFactoryPreset (index));
}

void PresetSelector::addPresetItems()
{
    const auto names = presetManager.getPresetNames();

    for (int i = 0; i < names.size(); ++i)
        presetBox.addItem (names[i].isEmpty() ? juce::String (unnamedPresetText) : names[i], itemIdForIndex (i));
}

void PresetSelector::refreshPresetList()
{
    presetBox.clear (juce::dontSendNotification);
    addPresetItems();
    updateSelection();
}

void PresetSelector::updateSelection()
{
    const int current = presetManager.currentPresetIndex;
    const int count = static_cast<int> (presetManager.presets.size());

    if (current >= 0 && current < count)
    {
        presetBox.setSelectedId (itemIdForIndex (current), juce::dontSendNotification);
        deleteButton.setEnabled (! presetManager.isFactoryPreset (current));
    }
    else if (count >= 1)
    {
        // Shown, not loaded: the parameters keep whatever values they have.
        presetBox.setSelectedId (itemIdForIndex (0), juce::dontSendNotification);
        deleteButton.setEnabled (! presetManager.isFactoryPreset (0));
    }
    else
    {
        presetBox.setSelectedId (noItemId, juce::dontSendNotification);
        deleteButton.setEnabled (false);
    }
}

void PresetSelector::showDialog (std::unique_ptr<juce::AlertWindow> dialog, DialogResult onResult)
{
    openDialog = std::move (dialog);
    auto* window = openDialog.get();

    // The framework calls back after the dialog has been dismissed, or after it was closed
    // together with the selector; only a dialog that is still this selector's gets acted on.
    // A safe pointer to the window, not its address: a newer dialog may take the same address.
    auto callback = [safeThis = SafePointer<PresetSelector> (this), safeWindow = SafePointer<juce::AlertWindow> (window),
                     onResult = std::move (onResult)] (int result)
    {
        const auto isStillOpen = [&] { return safeThis != nullptr && safeWindow != nullptr
                                              && safeThis->openDialog.get() == safeWindow.getComponent(); };
        if (! isStillOpen())
            return;

        onResult (result, *safeWindow);

        if (isStillOpen())
            safeThis->openDialog.reset();
    };

    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (callback)), false);
}

void PresetSelector::showWarning (const juce::String& title, const juce::String& message)
{
    auto box = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon);
    box->addButton ("OK", 0, escapeKey(), returnKey());
    showDialog (std::move (box), [] (int, juce::AlertWindow&) {});
}

void PresetSelector::saveButtonClicked()
{
    auto dialog = std::make_unique<juce::AlertWindow> ("Save Preset", "Enter a name for this preset:",
                                                       juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor (presetNameField, {}, "Preset Name:");
    dialog->addButton ("Save", saveResult, returnKey());
    dialog->addButton ("Cancel", 0, escapeKey());

    showDialog (std::move (dialog), [this] (int result, juce::AlertWindow& window)
    {
        if (result != saveResult)
            return;

        // Used exactly as typed: blanks are part of a name.
        const auto name = window.getTextEditorContents (presetNameField);

        if (name.isNotEmpty())
            saveAs (name);
    });
}

void PresetSelector::saveAs (const juce::String& name)
{
    presetManager.saveCurrentStateAsPreset (name);
    refreshPresetList();

    // Shows the saved preset without loading it: its values are the current ones already.
    const int savedIndex = presetManager.getPresetNames().indexOf (name);

    if (savedIndex >= 0)
        presetBox.setSelectedId (itemIdForIndex (savedIndex), juce::dontSendNotification);
}

void PresetSelector::deleteButtonClicked()
{
    // The delete button acts on the preset loaded last, whatever the box shows.
    const int current = presetManager.currentPresetIndex;
    const int count = static_cast<int> (presetManager.presets.size());

    if (current < 0)
    {
        showWarning ("No Preset Selected", "Please select a preset to delete.");
        return;
    }

    if (current >= count)
        return;

    if (presetManager.isFactoryPreset (current))
    {
        showWarning ("Cannot Delete Factory Preset", "Factory presets cannot be deleted.");
        return;
    }

    const auto name = presetManager.presets[static_cast<size_t> (current)].name;

    auto box = std::make_unique<juce::AlertWindow> ("Delete Preset", "Are you sure you want to delete '" + name + "'?",
                                                    juce::MessageBoxIconType::QuestionIcon);
    box->addButton ("Delete", deleteResult, returnKey());
    box->addButton ("Cancel", 0, escapeKey());

    showDialog (std::move (box), [this, current, name] (int result, juce::AlertWindow&)
    {
        if (result == deleteResult)
            deleteConfirmed (current, name);
    });
}

int PresetSelector::findConfirmedPreset (int confirmedIndex, const juce::String& confirmedName) const
{
    const auto& presets = presetManager.presets;
    const int count = static_cast<int> (presets.size());

    if (confirmedIndex >= 0 && confirmedIndex < count && presets[static_cast<size_t> (confirmedIndex)].name == confirmedName)
        return confirmedIndex;

    // The list moved under the open confirmation: the confirmed preset is the user preset of
    // that name, wherever it stands now.
    for (int i = 0; i < count; ++i)
        if (! presets[static_cast<size_t> (i)].isFactory && presets[static_cast<size_t> (i)].name == confirmedName)
            return i;

    return -1;
}

void PresetSelector::deleteConfirmed (int confirmedIndex, const juce::String& confirmedName)
{
    const int index = findConfirmedPreset (confirmedIndex, confirmedName);

    if (index >= 0)
        presetManager.deletePreset (index);

    // The asynchronous notification of the cleared box later loads the preset that the rebuilt
    // list shows, so that what is shown is also what sounds.
    presetBox.clear (juce::sendNotificationAsync);
    addPresetItems();
    updateSelection();
}
