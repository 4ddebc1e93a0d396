#include "PluginProcessor.h"
#include "ParameterIDs.h"
#include "ParsableXml.h"
#include "editor/PluginEditor.h"
#include "engine/DiagnosticLine.h"
#include "engine/OutputStage.h"

#include <cmath>

namespace
{
    constexpr const char* currentPresetAttribute = "currentPreset";

    bool isUsableValue (const juce::var& value)
    {
        return ParsableXml::isSafeToReadAsDouble (value.toString()) && std::isfinite (static_cast<float> (value));
    }

    // The framework reads "nan" and "inf" as numbers. A parameter whose saved value is not finite,
    // or not safe to read, is left out of the restore, so it keeps its current value instead of
    // taking the bad one.
    juce::ValueTree withoutUnusableValues (juce::ValueTree state)
    {
        const juce::Identifier valueProperty { "value" };

        for (int i = state.getNumChildren(); --i >= 0;)
        {
            const auto child = state.getChild (i);

            if (child.hasProperty (valueProperty) && ! isUsableValue (child[valueProperty]))
                state.removeChild (i, nullptr);
        }

        return state;
    }

    // This framework gives a parameter that the restored document lacks its default. A document
    // changes only what it holds: such a parameter gets a child with its current value, appended
    // in the order of the framework's parameter table (sorted IDs).
    juce::ValueTree withEveryParameter (juce::ValueTree state, juce::AudioProcessorValueTreeState& parameters)
    {
        const juce::Identifier idProperty { "id" };
        const auto current = parameters.copyState();

        juce::StringArray ids;
        for (auto* parameter : parameters.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ids.add (ranged->getParameterID());
        ids.sort (false);

        for (const auto& id : ids)
        {
            const auto currentChild = current.getChildWithProperty (idProperty, id);

            if (currentChild.isValid() && ! state.getChildWithProperty (idProperty, id).isValid())
                state.appendChild (currentChild.createCopy(), nullptr);
        }

        return state;
    }

    constexpr int stateHeaderSize = 8;

    // The framework's parser keeps every copy of an attribute that an element repeats; the tree
    // made from it then reads the first copy and writes the last, so a value edited later would
    // be saved as the stale one. XML does not allow the repetition, so such a document is refused.
    bool repeatsAnAttribute (const juce::XmlElement& element)
    {
        juce::StringArray names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (! names.addIfNotAlreadyThere (element.getAttributeName (i)))
                return true;

        for (const auto* child : element.getChildIterator())
            if (repeatsAnAttribute (*child))
                return true;

        return false;
    }

    int storedTextLength (const void* data)
    {
        return (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    }

    // The framework parses whatever part of the text a block holds, so a block cut short inside
    // its closing tag would still restore; one shorter than its own length field says is refused.
    bool isCutShort (const void* data, int sizeInBytes)
    {
        return sizeInBytes > stateHeaderSize && storedTextLength (data) > sizeInBytes - stateHeaderSize;
    }

    // The text that the framework would parse, checked for what its parser mishandles.
    bool holdsParsableText (const void* data, int sizeInBytes)
    {
        // The framework refuses a block with no text or a length field that reads as negative.
        if (sizeInBytes <= stateHeaderSize || storedTextLength (data) <= 0)
            return true;

        return ParsableXml::isSafeToParse (static_cast<const char*> (data) + stateHeaderSize,
                                           juce::jmin (sizeInBytes - stateHeaderSize, storedTextLength (data)));
    }

    using Range = juce::NormalisableRange<float>;

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                          Range range, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name, range, defaultValue);
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                            const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, choices, defaultIndex);
    }

    std::unique_ptr<juce::AudioParameterBool> makeBool (const char* id, const char* name, bool defaultState)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, defaultState);
    }

    // The slice of MIDI the engine reacts to, read straight from the raw bytes so that no
    // message object (which may allocate for long system-exclusive data) is built on the audio thread.
    constexpr std::uint8_t statusMask = 0xf0;
    constexpr std::uint8_t noteOffStatus = 0x80;
    constexpr std::uint8_t noteOnStatus = 0x90;
    constexpr std::uint8_t controllerStatus = 0xb0;
    constexpr int allSoundOffController = 120;
    constexpr int allNotesOffController = 123;
    constexpr int channelMessageSize = 3;

    // Below the parameters' ranges, so inside them both conversions are plain 10^(dB / 20).
    constexpr float sustainFloorDecibels = -96.0f;
    constexpr float masterLevelFloorDecibels = -100.0f;

    constexpr float reverbDampingHz = 12000.0f;

    // The filter-type choices are LPF, BPF, HPF; the filter numbers its types differently.
    int filterTypeForIndex (int index)
    {
        switch (index)
        {
            case 1:  return VelorineFilter::bandPass;
            case 2:  return VelorineFilter::highPass;
            default: return VelorineFilter::lowPass;
        }
    }

    // Any index outside the waveform choices plays a sine.
    int waveformForIndex (int index)
    {
        return index >= VelorineVoice::saw && index <= VelorineVoice::pulse ? index : VelorineVoice::sine;
    }
}

VelorineAudioProcessor::VelorineAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParams()),
      presetManager (*this)
{
    registerParameterListeners();
    pushParametersToEngine();
}

VelorineAudioProcessor::~VelorineAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout VelorineAudioProcessor::createParams()
{
    namespace id = ParameterIDs;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    params.push_back (makeFloat (id::masterLevel, "Master Gain", Range (-16.0f, 16.0f, 0.0f, 1.0f), 1.0f));
    params.push_back (makeFloat (id::unisonAmount, "Unison Amount", Range (0.1f, 8.0f, 0.01f, 1.0f), 0.4f));
    params.push_back (makeFloat (id::ampAttack, "Amplitude Attack", Range (0.01f, 30.0f, 0.01f, 0.4f), 0.5f));
    params.push_back (makeFloat (id::ampDecay, "Amplitude Decay", Range (0.01f, 30.0f, 0.01f, 0.4f), 1.0f));
    params.push_back (makeFloat (id::ampSustain, "Amplitude Sustain", Range (-60.0f, 0.0f, 0.1f, 0.3f), -12.0f));
    params.push_back (makeFloat (id::ampRelease, "Amplitude Release", Range (0.01f, 60.0f, 0.01f, 0.4f), 0.1f));
    params.push_back (makeFloat (id::cutoffFreq, "Filter Cutoff Frequency", Range (50.0f, 8000.0f, 1.0f, 0.3f), 3500.0f));
    params.push_back (makeFloat (id::filterResonance, "Filter Resonance", Range (0.5f, 10.0f, 0.1f, 0.4f), 1.2f));
    params.push_back (makeChoice (id::filterType, "Filter Type", { "LPF", "BPF", "HPF" }, 0));

    // The tremolo's default lies outside its range on purpose: until the parameter is first set the
    // voices run a 5 Hz tremolo, while hosts and presets see the normalised maximum (2 Hz).
    params.push_back (makeFloat (id::tremoloFreq, "Tremolo Frequency", Range (0.0f, 2.0f, 0.01f, 1.0f), 5.0f));
    params.push_back (makeFloat (id::tremoloDepth, "Tremolo Depth", Range (0.0f, 1.0f, 0.01f, 1.0f), 0.8f));
    params.push_back (makeFloat (id::chorusRate, "Chorus Rate", Range (0.005f, 1.5f, 0.005f, 0.4f), 0.1f));
    params.push_back (makeFloat (id::chorusDepth, "Chorus Depth", Range (0.0f, 1.0f, 0.01f, 1.0f), 0.3f));
    params.push_back (makeFloat (id::chorusMix, "Chorus Mix", Range (0.0f, 1.0f, 0.01f, 1.0f), 0.5f));
    params.push_back (makeChoice (id::waveform, "Waveform", { "Sine", "Saw", "Square", "Triangle", "Pulse" }, 1));
    params.push_back (makeBool (id::filterEnabled, "Filter Enabled", true));
    params.push_back (makeBool (id::tremoloEnabled, "Tremolo Enabled", true));
    params.push_back (makeBool (id::chorusEnabled, "Chorus Enabled", false));
    params.push_back (makeBool (id::reverbEnabled, "Reverb Enabled", true));
    params.push_back (makeFloat (id::reverbMix, "Reverb Mix", Range (0.0f, 1.0f, 0.01f, 1.0f), 0.7f));
    params.push_back (makeFloat (id::reverbDecay, "Reverb Decay", Range (0.1f, 10.0f, 0.1f, 1.0f), 3.0f));
    params.push_back (makeChoice (id::voiceMode, "Voice Mode", { "Polyphonic", "Monophonic" }, 0));

    return { params.begin(), params.end() };
}

void VelorineAudioProcessor::registerParameterListeners()
{
    namespace id = ParameterIDs;
    for (auto* paramID : { id::waveform, id::masterLevel, id::unisonAmount, id::ampAttack, id::ampDecay,
                           id::ampSustain, id::ampRelease, id::cutoffFreq, id::filterResonance, id::filterType,
                           id::tremoloFreq, id::tremoloDepth, id::chorusRate, id::chorusDepth, id::chorusMix,
                           id::filterEnabled, id::tremoloEnabled, id::chorusEnabled, id::reverbEnabled,
                           id::reverbMix, id::reverbDecay, id::voiceMode })
        parameters.addParameterListener (paramID, this);
}

void VelorineAudioProcessor::pushParametersToEngine()
{
    // The voice mode is left out: the synth starts polyphonic, which is also the parameter's default.
    namespace id = ParameterIDs;
    for (auto* paramID : { id::masterLevel, id::unisonAmount, id::ampAttack, id::ampDecay, id::ampSustain,
                           id::ampRelease, id::cutoffFreq, id::filterResonance, id::filterType, id::chorusRate,
                           id::chorusDepth, id::chorusMix, id::waveform, id::filterEnabled, id::tremoloFreq,
                           id::tremoloDepth, id::tremoloEnabled, id::chorusEnabled, id::reverbEnabled,
                           id::reverbMix, id::reverbDecay })
        parameterChanged (paramID, parameters.getRawParameterValue (paramID)->load());
}

const juce::String VelorineAudioProcessor::getName() const { return "Velorine"; }

void VelorineAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The host may prepare while the editor or automation changes parameters on other threads.
    const juce::ScopedLock engineLock (synth.lock);

    synth.setSampleRate (sampleRate);
    prepareEffects (sampleRate, samplesPerBlock);
    applyEngineSwitches();
}

void VelorineAudioProcessor::prepareEffects (double sampleRate, int samplesPerBlock)
{
    namespace id = ParameterIDs;
    const auto value = [this] (const char* paramID) { return parameters.getRawParameterValue (paramID)->load(); };
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) samplesPerBlock,
                                        (juce::uint32) getTotalNumOutputChannels() };

    reverb.prepare (spec);
    reverb.setDecayTime (value (id::reverbDecay));
    reverb.setDampingFrequency (reverbDampingHz);

    filter.prepare (spec);
    filter.setCutoffFrequency (value (id::cutoffFreq));
    filter.setResonance (value (id::filterResonance));
    filter.setType (filterTypeForIndex (juce::roundToInt (value (id::filterType))));

    chorus.prepare (spec);
    chorus.setDepth (value (id::chorusDepth));
    chorus.setRate (value (id::chorusRate));
    chorus.setMix (value (id::chorusMix));
}

void VelorineAudioProcessor::applyEngineSwitches()
{
    namespace id = ParameterIDs;
    chorusEnabled = parameters.getRawParameterValue (id::chorusEnabled)->load() > 0.5f;
    reverbEnabled = parameters.getRawParameterValue (id::reverbEnabled)->load() > 0.5f;
    reverbMix = parameters.getRawParameterValue (id::reverbMix)->load();
}

void VelorineAudioProcessor::releaseResources() {}

void VelorineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // A released tail decays through the reverb's and the filters' feedback into subnormal values,
    // which the processor computes many times slower; flushing them to zero changes only values
    // below 1e-38. The host's own setting returns with the end of the block.
    const juce::ScopedNoDenormals noDenormals;

    buffer.clear();
    keyboardState.processNextMidiBuffer (midiMessages, 0, buffer.getNumSamples(), true);

    // One hold for the whole engine work, so a change from another thread lands between blocks.
    const juce::ScopedLock engineLock (synth.lock);

    dispatchMidi (midiMessages);
    synth.renderNextBlock (buffer, 0, buffer.getNumSamples());
    runEffectStages (buffer);
    OutputStage::process (buffer);
}

// Every event takes effect at the block's first sample, whatever its position and channel.
void VelorineAudioProcessor::dispatchMidi (const juce::MidiBuffer& midiMessages)
{
    for (const auto event : midiMessages)
    {
        if (event.numBytes < channelMessageSize)
            continue;

        const auto status = static_cast<std::uint8_t> (event.data[0] & statusMask);
        const int number = event.data[1];
        const int value = event.data[2];

        if (status == noteOnStatus && value > 0)
        {
            synth.noteOn (number, value);
        }
        else if (status == noteOffStatus || status == noteOnStatus)
        {
            writeDiagnosticLine ("Note OFF received for note: ", number);
            synth.noteOff (number);
        }
        else if (status == controllerStatus && (number == allNotesOffController || number == allSoundOffController))
        {
            synth.allNotesOff();
        }
    }
}

void VelorineAudioProcessor::runEffectStages (juce::AudioBuffer<float>& buffer)
{
    if (reverbEnabled && reverbMix > 0.0f)
        reverb.process (buffer, reverbMix);

    filter.process (buffer);

    // While the chorus is off its mix is held at zero, so switching it on (which re-sends the mix)
    // fades the wet signal in from nothing.
    if (chorusEnabled)
        chorus.process (buffer);
    else
        chorus.setMix (0.0f);
}

double VelorineAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelorineAudioProcessor::acceptsMidi() const { return true; }
bool VelorineAudioProcessor::producesMidi() const { return false; }
bool VelorineAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* VelorineAudioProcessor::createEditor() { return new VelorineAudioProcessorEditor (*this); }
bool VelorineAudioProcessor::hasEditor() const { return true; }

// The presets live in the preset manager, not in host programs: the host sees one unnamed program.
int VelorineAudioProcessor::getNumPrograms() { return 1; }
int VelorineAudioProcessor::getCurrentProgram() { return 0; }
void VelorineAudioProcessor::setCurrentProgram (int) {}
const juce::String VelorineAudioProcessor::getProgramName (int) { return {}; }
void VelorineAudioProcessor::changeProgramName (int, const juce::String&) {}

void VelorineAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
    {
        xml->setAttribute (currentPresetAttribute, presetManager.getCurrentPresetIndex());
        copyXmlToBinary (*xml, destData);
    }
}

void VelorineAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (isCutShort (data, sizeInBytes) || ! holdsParsableText (data, sizeInBytes))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()) || repeatsAnAttribute (*xml))
        return;

    parameters.replaceState (withEveryParameter (withoutUnusableValues (juce::ValueTree::fromXml (*xml)), parameters));

    // The index is taken back as it was saved; no preset is loaded, the parameters already hold its values.
    if (xml->hasAttribute (currentPresetAttribute)
        && ParsableXml::isSafeToReadAsInt (xml->getStringAttribute (currentPresetAttribute)))
        presetManager.setCurrentPresetIndex (xml->getIntAttribute (currentPresetAttribute));
}

bool VelorineAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOutput = layouts.getMainOutputChannelSet();
    return mainOutput == juce::AudioChannelSet::mono() || mainOutput == juce::AudioChannelSet::stereo();
}

// The value that a notification carries is not used: the parameter object is read again, so every
// call applies the value in force, the constructor's push included (which is how the tremolo starts
// at its out-of-range 5 Hz default).
void VelorineAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    auto* parameter = parameters.getParameter (parameterID);

    if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        applyFloatParameter (parameterID, floatParameter->get());
    else if (auto* choiceParameter = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        applyChoiceParameter (parameterID, choiceParameter->getIndex());
    else if (auto* boolParameter = dynamic_cast<juce::AudioParameterBool*> (parameter))
        applyBoolParameter (parameterID, boolParameter->get());
}

void VelorineAudioProcessor::applyFloatParameter (const juce::String& parameterID, float value)
{
    namespace id = ParameterIDs;
    const juce::ScopedLock engineLock (synth.lock);

    if (parameterID == id::unisonAmount)
    {
        forEachVoice ([value] (VelorineVoice& voice) { voice.setDetuneAmount (value); });
    }
    else if (parameterID == id::ampAttack)
    {
        forEachVoice ([value] (VelorineVoice& voice) { voice.envParams.attack = value; voice.applyEnvelopeParameters(); });
    }
    else if (parameterID == id::ampDecay)
    {
        forEachVoice ([value] (VelorineVoice& voice) { voice.envParams.decay = value; voice.applyEnvelopeParameters(); });
    }
    else if (parameterID == id::ampSustain)
    {
        const float sustain = juce::Decibels::decibelsToGain (value, sustainFloorDecibels);
        forEachVoice ([sustain] (VelorineVoice& voice) { voice.envParams.sustain = sustain; voice.applyEnvelopeParameters(); });
    }
    else if (parameterID == id::ampRelease)
    {
        synth.setAmpRelease (value);
    }
    else if (parameterID == id::tremoloFreq)
    {
        forEachVoice ([value] (VelorineVoice& voice) { voice.setTremoloFrequency (value); });
    }
    else if (parameterID == id::tremoloDepth)
    {
        forEachVoice ([value] (VelorineVoice& voice) { voice.tremoloDepth = value; });
    }
    else if (parameterID == id::masterLevel)
    {
        const float level = juce::Decibels::decibelsToGain (value, masterLevelFloorDecibels);
        forEachVoice ([level] (VelorineVoice& voice) { voice.level = level; });
    }
    else if (parameterID == id::cutoffFreq)
    {
        filter.setCutoffFrequency (value);
    }
    else if (parameterID == id::filterResonance)
    {
        filter.setResonance (value);
    }
    else if (parameterID == id::chorusDepth)
    {
        chorus.setDepth (value);
    }
    else if (parameterID == id::chorusRate)
    {
        chorus.setRate (value);
    }
    else if (parameterID == id::chorusMix)
    {
        chorus.setMix (value);
    }
    else if (parameterID == id::reverbMix)
    {
        reverbMix = value;
    }
    else if (parameterID == id::reverbDecay)
    {
        reverb.setDecayTime (value);
    }
}

void VelorineAudioProcessor::applyChoiceParameter (const juce::String& parameterID, int index)
{
    namespace id = ParameterIDs;
    const juce::ScopedLock engineLock (synth.lock);

    if (parameterID == id::waveform)
    {
        const int waveform = waveformForIndex (index);
        forEachVoice ([waveform] (VelorineVoice& voice) { voice.setWaveform (waveform); });
    }
    else if (parameterID == id::filterType)
    {
        filter.setType (filterTypeForIndex (index));
    }
    else if (parameterID == id::voiceMode)
    {
        synth.setVoiceMode (index == 1);
    }
}

void VelorineAudioProcessor::applyBoolParameter (const juce::String& parameterID, bool state)
{
    namespace id = ParameterIDs;

    // Read before the lock, like every other value the listener applies.
    const float chorusMix = parameters.getRawParameterValue (id::chorusMix)->load();
    const juce::ScopedLock engineLock (synth.lock);

    if (parameterID == id::filterEnabled)
    {
        filter.setEnabled (state);
    }
    else if (parameterID == id::tremoloEnabled)
    {
        forEachVoice ([state] (VelorineVoice& voice) { voice.tremoloEnabled = state; });
    }
    else if (parameterID == id::chorusEnabled)
    {
        chorusEnabled = state;

        if (state)
            chorus.setMix (chorusMix);
    }
    else if (parameterID == id::reverbEnabled)
    {
        reverbEnabled = state;
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelorineAudioProcessor();
}
