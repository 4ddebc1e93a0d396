/*
 * Declares the processor that the host drives for preparation, block processing, state saving and
 * programs. Its public members hold the parameter tree, keyboard state, synth, filter, chorus,
 * reverb and preset manager, and the editor's components reach them through a reference to the
 * processor. Parameter changes arrive through the private listener, which has helpers split by
 * float, choice-index and bool values. The engine switches are state shared between that listener,
 * preparation and block processing.
 */
#pragma once

#include "engine/FDNReverb.h"
#include "engine/VelorineChorus.h"
#include "engine/VelorineFilter.h"
#include "engine/VelorineSynth.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

// The processor the host drives: it owns the parameters, the on-screen keyboard's state and
// the engine, and carries every parameter change into the engine through its own listener.
class VelorineAudioProcessor : public juce::AudioProcessor,
                               private juce::AudioProcessorValueTreeState::Listener
{
public:
    VelorineAudioProcessor();
    ~VelorineAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    // The using-declaration above keeps the base class's other processBlock overload visible;
    // declaring this float override alone would hide that name.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Static, so it builds the layout without needing a constructed processor.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParams();

    // Public because the editor components read and subscribe to it through their processor
    // reference.
    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;
    VelorineSynth synth;
    VelorineFilter filter;
    VelorineChorus chorus;
    FDNReverb reverb;
    PresetManager presetManager;

    // The engine switches: written by the parameter listener and by preparation, read by block
    // processing, always under the engine lock.
    bool chorusEnabled = false;
    bool reverbEnabled = true;
    // The reverb's wet share, read together with reverbEnabled under the same lock.
    float reverbMix = 0.5f;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void applyFloatParameter (const juce::String& parameterID, float value);
    void applyChoiceParameter (const juce::String& parameterID, int index);
    void applyBoolParameter (const juce::String& parameterID, bool state);

    // Calls change once for each entry of synth.voices with the entry dereferenced, so change
    // takes a voice reference and every entry must be non-null.
    template <typename Change>
    void forEachVoice (Change&& change)
    {
        for (auto& voice : synth.voices)
            change (*voice);
    }

    void registerParameterListeners();
    void pushParametersToEngine();
    void prepareEffects (double sampleRate, int samplesPerBlock);
    void applyEngineSwitches();
    void dispatchMidi (const juce::MidiBuffer& midiMessages);
    void runEffectStages (juce::AudioBuffer<float>& buffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorineAudioProcessor)
};
