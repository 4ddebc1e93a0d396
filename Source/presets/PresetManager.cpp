#include "PresetManager.h"
#include "PluginProcessor.h"
#include "ParameterIDs.h"
#include "ParsableXml.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace
{
    constexpr const char* folderName = "Velorine";
    constexpr const char* fileName = "presets.xml";
    constexpr const char* rootTag = "Presets";
    constexpr const char* presetTag = "Preset";
    constexpr const char* parameterTag = "Parameter";
    constexpr const char* nameAttribute = "name";
    constexpr const char* factoryAttribute = "isFactory";
    constexpr const char* valueAttribute = "value";

    // Every preset read from the file must carry these, so that files from before an ID existed
    // still load the way they sounded.
    struct RequiredDefault { const char* parameterID; float value; };
    constexpr RequiredDefault requiredParameterDefaults[] = { { ParameterIDs::filterType, 0.0f } };

    // Builds the line first so that it reaches the stream as one piece, then ends and flushes it.
    template <typename... Parts>
    void writeLine (const Parts&... parts)
    {
        std::ostringstream line;
        (line << ... << parts);
        std::cout << line.str() << std::endl;
    }

    const Preset* findByName (const std::vector<Preset>& list, const juce::String& name)
    {
        for (const auto& preset : list)
            if (preset.name == name)
                return &preset;

        return nullptr;
    }

    Preset* findByName (std::vector<Preset>& list, const juce::String& name)
    {
        return const_cast<Preset*> (findByName (std::as_const (list), name));
    }

    bool contains (const std::vector<Preset>& list, const Preset& preset)
    {
        return std::find (list.begin(), list.end(), preset) != list.end();
    }

    bool backfill (Preset& preset)
    {
        bool changed = false;

        for (const auto& required : requiredParameterDefaults)
            changed |= preset.parameterValues.emplace (required.parameterID, required.value).second;

        return changed;
    }

    bool hasTag (const juce::XmlElement& element, const char* tag)
    {
        return element.getTagName().equalsIgnoreCase (tag);
    }

    Preset presetFromXml (const juce::XmlElement& element)
    {
        Preset preset;
        preset.name = element.getStringAttribute (nameAttribute);
        preset.isFactory = element.getBoolAttribute (factoryAttribute);

        for (const auto* parameter : element.getChildIterator())
        {
            if (! hasTag (*parameter, parameterTag))
                continue;

            // The number parser accepts "nan" and "inf", which would reach the host and the engine
            // as they stand, and overflows on an overlong exponent; such a value is dropped and
            // the parameter falls back to its default.
            const auto text = parameter->getStringAttribute (valueAttribute);

            if (! ParsableXml::isSafeToReadAsDouble (text))
                continue;

            const auto value = static_cast<float> (text.getDoubleValue());

            if (std::isfinite (value))
                preset.parameterValues[parameter->getStringAttribute (nameAttribute)] = value;
        }

        return preset;
    }

    // Tags are matched without regard to case and the root's tag is not examined, so hand-edited
    // files read as long as their "Preset" elements are there.
    std::vector<Preset> presetsFromXml (const juce::XmlElement& root)
    {
        std::vector<Preset> list;

        for (const auto* element : root.getChildIterator())
            if (hasTag (*element, presetTag))
                list.push_back (presetFromXml (*element));

        return list;
    }

    std::unique_ptr<juce::XmlElement> presetsToXml (const std::vector<Preset>& list)
    {
        auto root = std::make_unique<juce::XmlElement> (rootTag);

        for (const auto& preset : list)
        {
            auto* element = root->createNewChildElement (presetTag);
            element->setAttribute (nameAttribute, preset.name);
            element->setAttribute (factoryAttribute, preset.isFactory ? "1" : "0");

            for (const auto& [parameterID, value] : preset.parameterValues)
            {
                auto* parameter = element->createNewChildElement (parameterTag);
                parameter->setAttribute (nameAttribute, parameterID);
                parameter->setAttribute (valueAttribute, static_cast<double> (value));
            }
        }

        return root;
    }

    // A file that cannot be parsed would otherwise be overwritten by the next write, with every
    // user preset in it. It is renamed next to the original so that it can still be mended by hand.
    void keepUnreadableFileAside (const juce::File& file)
    {
        const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
        const auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + "-unreadable-" + stamp
                                                + file.getFileExtension())
                               .getNonexistentSibling();
        file.moveFileTo (aside);
    }

    // Nothing comes back when the file is missing or does not parse; an unparsable file with
    // something in it is kept aside first. The text is parsed on its own, without a source for
    // external entities, so that a shared preset file cannot pull other files into the list.
    std::unique_ptr<juce::XmlElement> readPresetDocument (const juce::File& file)
    {
        if (! file.existsAsFile())
            return {};

        const auto text = file.loadFileAsString();
        auto document = ParsableXml::isSafeToParse (text) ? juce::XmlDocument::parse (text) : nullptr;

        if (document == nullptr && file.getSize() > 0)
            keepUnreadableFileAside (file);

        return document;
    }
}

PresetManager::PresetManager (VelorineAudioProcessor& owner)
    : processor (owner)
{
    loadPresetsFromFile();
    createFactoryPresets();
    savePresetsToFile();
}

PresetManager::~PresetManager() = default;

//==============================================================================
void PresetManager::loadPreset (int index)
{
    writeLine ("loadPreset called with index: ", index);
    writeLine ("Total presets in memory: ", presets.size());

    if (! isValidIndex (index))
    {
        writeLine ("ERROR: Invalid preset index!");
        return;
    }

    // A copy, because the parameter notifications below reach code that may look at the list.
    const auto preset = presets[(size_t) index];
    writeLine ("Loading preset: ", preset.name);

    stopSoundingVoices();
    applyToParameters (preset);

    writeLine ("Preset applied.");
    currentPresetIndex = index;
}

// The old sound must not ring on into the new settings. The lock is released before any
// parameter is set: the framework notifies listeners under its own lock, and the listener then
// takes the engine lock, so holding both here in the other order could deadlock.
void PresetManager::stopSoundingVoices()
{
    const juce::ScopedLock engineLock (processor.synth.lock);

    for (auto& voice : processor.synth.voices)
        if (voice->currentNote >= 0)
            voice->stopNote (0.0f, false);
}

void PresetManager::applyToParameters (const Preset& preset)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto stored = preset.parameterValues.find (ranged->getParameterID());
        const auto value = stored != preset.parameterValues.end() ? stored->second : ranged->getDefaultValue();

        // Stored values may lie outside 0..1 (the factory bank has four). Hosts must only ever see
        // normalised values; every parameter ends at the same setting either way.
        const auto normalised = juce::jlimit (0.0f, 1.0f, value);

        ranged->beginChangeGesture();
        ranged->setValue (normalised);
        ranged->sendValueChangedMessageToListeners (normalised);
        ranged->endChangeGesture();
    }
}

void PresetManager::saveCurrentStateAsPreset (const juce::String& name)
{
    writeLine ("Capturing current state...");

    Preset preset { name, false, {} };

    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto value = ranged->getValue();
            preset.parameterValues[ranged->getParameterID()] = value;
            writeLine ("  Captured: ", ranged->getParameterID(), " = ", value);
        }
    }

    writeLine ("Total parameters captured: ", preset.parameterValues.size());

    if (auto* existing = findByName (presets, name))
    {
        *existing = preset;
        writeLine ("Overwriting existing preset: ", name);
    }
    else
    {
        presets.push_back (preset);
        writeLine ("Added new preset: ", name);
    }

    savePresetsToFile();
}

void PresetManager::deletePreset (int index)
{
    if (! isValidIndex (index) || presets[(size_t) index].isFactory)
        return;

    // An index restored from a state may point past the list; it names no preset here, so it is
    // left as it is rather than shifted onto a preset it never meant.
    const bool currentIsInList = isValidIndex (currentPresetIndex);

    presets.erase (presets.begin() + index);
    savePresetsToFile();

    if (! currentIsInList)
        return;

    if (currentPresetIndex == index)
        currentPresetIndex = -1;
    else if (currentPresetIndex > index)
        --currentPresetIndex;
}

//==============================================================================
juce::StringArray PresetManager::getPresetNames() const
{
    juce::StringArray names;

    for (const auto& preset : presets)
        names.add (preset.name);

    return names;
}

bool PresetManager::isFactoryPreset (int index) const
{
    return isValidIndex (index) && presets[(size_t) index].isFactory;
}

int PresetManager::getCurrentPresetIndex() const { return currentPresetIndex; }

void PresetManager::setCurrentPresetIndex (int index) { currentPresetIndex = index; }

bool PresetManager::isValidIndex (int index) const
{
    return juce::isPositiveAndBelow (index, (int) presets.size());
}

//==============================================================================
void PresetManager::createFactoryPresets()
{
    namespace id = ParameterIDs;
    struct Entry { const char* parameterID; float value; };
    struct FactoryPreset { const char* name; std::vector<Entry> entries; };

    // Four values lie above 1 on purpose (the long releases and Wobble's fast tremolo): they are
    // stored as they are, and a load limits them to the parameter's maximum.
    const std::vector<FactoryPreset> bank {
        { "Dark Drone",
          { { id::unisonAmount, 0.5f }, { id::ampAttack, 0.5f }, { id::ampRelease, 0.65f },
            { id::cutoffFreq, 0.5f }, { id::filterType, 0.0f }, { id::tremoloFreq, 0.01f },
            { id::tremoloDepth, 0.3f }, { id::filterEnabled, 1.0f }, { id::tremoloEnabled, 1.0f },
            { id::chorusEnabled, 0.0f }, { id::reverbEnabled, 1.0f }, { id::reverbMix, 0.4f },
            { id::voiceMode, 0.0f } } },
        { "Bright Pad",
          { { id::unisonAmount, 0.5f }, { id::ampAttack, 0.3f }, { id::ampRelease, 0.8f },
            { id::cutoffFreq, 0.8f }, { id::filterType, 0.0f }, { id::chorusRate, 0.5f },
            { id::chorusDepth, 0.3f }, { id::chorusMix, 0.4f }, { id::filterEnabled, 1.0f },
            { id::tremoloEnabled, 0.0f }, { id::chorusEnabled, 1.0f }, { id::reverbEnabled, 1.0f },
            { id::reverbMix, 0.6f }, { id::voiceMode, 0.0f } } },
        { "Wobble",
          { { id::unisonAmount, 0.6f }, { id::ampAttack, 0.1f }, { id::ampRelease, 0.3f },
            { id::cutoffFreq, 0.4f }, { id::filterType, 0.0f }, { id::tremoloFreq, 4.0f },
            { id::tremoloDepth, 0.7f }, { id::filterEnabled, 1.0f }, { id::tremoloEnabled, 1.0f },
            { id::chorusEnabled, 0.0f }, { id::reverbEnabled, 1.0f }, { id::reverbMix, 0.2f },
            { id::voiceMode, 0.0f } } },
        { "Lush Chorus",
          { { id::unisonAmount, 0.9f }, { id::ampAttack, 0.4f }, { id::ampRelease, 1.2f },
            { id::cutoffFreq, 0.7f }, { id::filterType, 0.0f }, { id::chorusRate, 0.3f },
            { id::chorusDepth, 0.6f }, { id::chorusMix, 0.7f }, { id::filterEnabled, 1.0f },
            { id::tremoloEnabled, 0.0f }, { id::chorusEnabled, 1.0f }, { id::reverbEnabled, 1.0f },
            { id::reverbMix, 0.5f }, { id::voiceMode, 0.0f } } },
        { "Alien World",
          { { id::masterLevel, 0.34f }, { id::unisonAmount, 0.44f }, { id::ampAttack, 0.324f },
            { id::ampDecay, 0.55f }, { id::ampSustain, 0.88f }, { id::ampRelease, 1.0f },
            { id::cutoffFreq, 0.43f }, { id::filterResonance, 0.422f }, { id::filterType, 0.0f },
            { id::chorusRate, 0.302f }, { id::chorusDepth, 0.6f }, { id::chorusMix, 0.56f },
            { id::waveform, 0.25f }, { id::filterEnabled, 1.0f }, { id::tremoloEnabled, 0.0f },
            { id::chorusEnabled, 1.0f }, { id::reverbEnabled, 1.0f }, { id::reverbMix, 0.59f },
            { id::reverbDecay, 0.42f }, { id::voiceMode, 0.0f } } },
        { "Cathedral Drone",
          { { id::masterLevel, 0.3f }, { id::unisonAmount, 0.7f }, { id::ampAttack, 0.6f },
            { id::ampSustain, 0.9f }, { id::ampRelease, 1.3f }, { id::cutoffFreq, 0.65f },
            { id::filterResonance, 0.7f }, { id::filterType, 0.0f }, { id::chorusRate, 0.2f },
            { id::chorusDepth, 0.5f }, { id::chorusMix, 0.6f }, { id::waveform, 0.25f },
            { id::filterEnabled, 1.0f }, { id::tremoloEnabled, 0.0f }, { id::chorusEnabled, 1.0f },
            { id::reverbEnabled, 1.0f }, { id::reverbMix, 0.75f }, { id::reverbDecay, 0.8f },
            { id::voiceMode, 0.0f } } },
        { "Sub Merge",
          { { id::masterLevel, 0.28f }, { id::unisonAmount, 0.3f }, { id::ampAttack, 0.4f },
            { id::ampSustain, 0.85f }, { id::ampRelease, 1.2f }, { id::cutoffFreq, 0.25f },
            { id::filterResonance, 0.6f }, { id::filterType, 0.0f }, { id::tremoloFreq, 0.1f },
            { id::tremoloDepth, 0.2f }, { id::waveform, 0.0f }, { id::filterEnabled, 1.0f },
            { id::tremoloEnabled, 1.0f }, { id::chorusEnabled, 0.0f }, { id::reverbEnabled, 1.0f },
            { id::reverbMix, 0.2f }, { id::reverbDecay, 0.3f }, { id::voiceMode, 1.0f } } },
        { "Evolving Bandpass",
          { { id::masterLevel, 0.3f }, { id::unisonAmount, 0.6f }, { id::ampAttack, 0.3f },
            { id::ampSustain, 0.8f }, { id::ampRelease, 0.9f }, { id::cutoffFreq, 0.5f },
            { id::filterResonance, 0.75f }, { id::filterType, 0.5f }, { id::tremoloFreq, 0.2f },
            { id::tremoloDepth, 0.4f }, { id::chorusRate, 0.15f }, { id::chorusDepth, 0.25f },
            { id::chorusMix, 0.25f }, { id::waveform, 0.5f }, { id::filterEnabled, 1.0f },
            { id::tremoloEnabled, 1.0f }, { id::chorusEnabled, 1.0f }, { id::reverbEnabled, 1.0f },
            { id::reverbMix, 0.5f }, { id::reverbDecay, 0.5f }, { id::voiceMode, 0.0f } } },
        { "Frozen Air",
          { { id::masterLevel, 0.32f }, { id::unisonAmount, 0.5f }, { id::ampAttack, 0.2f },
            { id::ampSustain, 0.85f }, { id::ampRelease, 0.8f }, { id::cutoffFreq, 0.7f },
            { id::filterResonance, 0.5f }, { id::filterType, 1.0f }, { id::chorusRate, 0.12f },
            { id::chorusDepth, 0.55f }, { id::chorusMix, 0.7f }, { id::waveform, 0.75f },
            { id::filterEnabled, 1.0f }, { id::tremoloEnabled, 0.0f }, { id::chorusEnabled, 1.0f },
            { id::reverbEnabled, 1.0f }, { id::reverbMix, 0.65f }, { id::reverbDecay, 0.7f },
            { id::voiceMode, 0.0f } } },
        { "Ritual Pulse",
          { { id::masterLevel, 0.28f }, { id::unisonAmount, 0.5f }, { id::ampAttack, 0.15f },
            { id::ampSustain, 0.85f }, { id::ampRelease, 0.5f }, { id::cutoffFreq, 0.45f },
            { id::filterResonance, 0.7f }, { id::filterType, 0.0f }, { id::tremoloFreq, 0.6f },
            { id::tremoloDepth, 0.8f }, { id::waveform, 1.0f }, { id::filterEnabled, 1.0f },
            { id::tremoloEnabled, 1.0f }, { id::chorusEnabled, 0.0f }, { id::reverbEnabled, 1.0f },
            { id::reverbMix, 0.4f }, { id::reverbDecay, 0.4f }, { id::voiceMode, 1.0f } } },
    };

    // A preset that already holds a factory name, the user's or the bank's, keeps its values,
    // its flag and its place.
    for (const auto& factory : bank)
    {
        if (findByName (presets, factory.name) != nullptr)
            continue;

        Preset preset { factory.name, true, {} };

        for (const auto& entry : factory.entries)
            preset.parameterValues[entry.parameterID] = entry.value;

        presets.push_back (std::move (preset));
    }
}

//==============================================================================
juce::File PresetManager::getPresetsFile() const
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile (folderName);

    if (! folder.exists())
        folder.createDirectory();

    return folder.getChildFile (fileName);
}

void PresetManager::loadPresetsFromFile()
{
    const auto document = readPresetDocument (getPresetsFile());

    if (document == nullptr)
        return;

    presets = presetsFromXml (*document);

    bool changed = false;

    for (auto& preset : presets)
        changed |= backfill (preset);

    presetsLastInFile = presets;

    if (changed)
        savePresetsToFile();
}

void PresetManager::savePresetsToFile()
{
    const auto file = getPresetsFile();
    takeInPresetsSavedElsewhere (file);

    // The framework writes a temporary file next to the target and moves it over the target only
    // once it is complete, so a failed write leaves the previous file whole.
    if (presetsToXml (presets)->writeTo (file))
        presetsLastInFile = presets;
}

// Several instances share the file, and each writes its whole list. Before a write, this takes in
// what others saved since this instance last read or wrote the file: presets new to it are
// appended, and a preset changed elsewhere replaces this instance's copy unless this instance
// changed it too (then the later write wins). A preset this instance deleted stays deleted.
void PresetManager::takeInPresetsSavedElsewhere (const juce::File& file)
{
    const auto document = readPresetDocument (file);

    if (document == nullptr)
        return;

    for (auto saved : presetsFromXml (*document))
    {
        backfill (saved);

        if (contains (presetsLastInFile, saved))
            continue;

        const auto* known = findByName (presetsLastInFile, saved.name);
        auto* here = findByName (presets, saved.name);

        if (here == nullptr && known == nullptr)
            presets.push_back (std::move (saved));
        else if (here != nullptr && known != nullptr && *here == *known)
            *here = std::move (saved);
    }
}
