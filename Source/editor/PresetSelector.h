#pragma once

#include "editor/ModeSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PresetManager;

// The editor's preset strip: a drop-down list of every preset, which loads the one chosen, and
// buttons that save the current settings under a typed name and delete the last loaded preset.
// The dialogs behind the buttons belong to the selector and close with it, so a host that closes
// the editor while one is open leaves no window behind.
class PresetSelector : public juce::Component,
                       private juce::ComboBox::Listener
{
public:
    // The same flat look as the mode and filter-type boxes.
    using RoundedComboBoxLookAndFeel = ModeSelector::RoundedComboBoxLookAndFeel;

    // What the list shows for a preset whose name is empty: the framework's box skips items with
    // empty text, which would leave the list without a way to choose that preset.
    static constexpr const char* unnamedPresetText = "(unnamed)";

    explicit PresetSelector (PresetManager& manager);
    ~PresetSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void refreshPresetList();
    void updateSelection();

    void saveButtonClicked();
    void deleteButtonClicked();

private:
    void comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged) override;

    void addPresetItems();
    void setUpButton (juce::ImageButton& button, const void* imageData, int imageSize);

    using DialogResult = std::function<void (int result, juce::AlertWindow& dialog)>;
    void showDialog (std::unique_ptr<juce::AlertWindow> dialog, DialogResult onResult);
    void showWarning (const juce::String& title, const juce::String& message);

    void saveAs (const juce::String& name);
    void deleteConfirmed (int confirmedIndex, const juce::String& confirmedName);
    int findConfirmedPreset (int confirmedIndex, const juce::String& confirmedName) const;

    PresetManager& presetManager;
    juce::ComboBox presetBox;
    juce::ImageButton saveButton;
    juce::ImageButton deleteButton;
    RoundedComboBoxLookAndFeel comboLookAndFeel;
    std::unique_ptr<juce::AlertWindow> openDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};
