#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

class VelorineAudioProcessor;

// One preset: its values are normalised (0..1 of each parameter's own range) and keyed by
// parameter ID. A preset read from an edited file may hold any subset of the IDs, unknown IDs and
// values outside 0..1; they are kept as they stand.
struct Preset
{
    juce::String name;
    bool isFactory = false;
    std::map<juce::String, float> parameterValues;

    bool operator== (const Preset& other) const
    {
        return name == other.name && isFactory == other.isFactory && parameterValues == other.parameterValues;
    }

    bool operator!= (const Preset& other) const { return ! operator== (other); }
};

// Keeps one instance's preset list (the factory bank and the user's own presets), mirrors it in
// the shared preset file, and loads presets into the processor's parameters. Runs on the message
// thread; a preset's position in `presets` is its index everywhere.
class PresetManager
{
    VelorineAudioProcessor& processor;

public:
    explicit PresetManager (VelorineAudioProcessor& owner);
    ~PresetManager();

    void loadPreset (int index);
    void saveCurrentStateAsPreset (const juce::String& name);
    void deletePreset (int index);

    juce::StringArray getPresetNames() const;
    bool isFactoryPreset (int index) const;

    // The index is stored as given, without a range check: a restored state may name a preset
    // that this list does not have. Check it with isValidIndex before using it.
    int getCurrentPresetIndex() const;
    void setCurrentPresetIndex (int index);
    bool isValidIndex (int index) const;

    void createFactoryPresets();
    void loadPresetsFromFile();
    void savePresetsToFile();
    juce::File getPresetsFile() const;

    std::vector<Preset> presets;
    int currentPresetIndex = -1;

private:
    void stopSoundingVoices();
    void applyToParameters (const Preset& preset);
    void takeInPresetsSavedElsewhere (const juce::File& file);

    // The file's presets as this instance last read or wrote them. A write compares the file's
    // current contents with this to tell what other instances have saved in the meantime.
    std::vector<Preset> presetsLastInFile;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
