/*
 * Declares the editor, which owns every control and is the one listener registered here for the
 * waveform parameter. Controls are held by unique_ptr and created in the constructor, while the
 * keyboard and look-and-feel are held by value. Member order matters at teardown: members are
 * destroyed bottom-up, so the attachments go before the controls they reference, and the splash
 * screen goes first of all.
 */
#pragma once

#include "editor/ADSRVisualizer.h"
#include "editor/ImageToggle.h"
#include "editor/Knob.h"
#include "editor/ModeSelector.h"
#include "editor/PresetSelector.h"
#include "editor/SplashScreen.h"
#include "editor/WaveformToggle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class VelorineAudioProcessor;

// The plug-in's fixed 800 x 375 window: the artwork, every control bound to its parameter, the
// on-screen keyboard along the bottom edge and the about panel behind the maker's logo.
class VelorineAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     private juce::AudioProcessorValueTreeState::Listener
{
public:
    // The editor keeps a reference to the processor and to its parameter tree, so the processor
    // must outlive it.
    explicit VelorineAudioProcessorEditor (VelorineAudioProcessor& processor);
    // The members go in reverse order of declaration: attachments before the controls they watch,
    // the look-and-feel after it has been taken off the filter-type box.
    ~VelorineAudioProcessorEditor() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Public so the update posted from parameterChanged can call it. It reads the parameter itself
    // rather than taking the new value.
    void updateWaveformButtons();

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // Private: only the parameter tree calls it, possibly from the audio thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void place (juce::Component& control, juce::Rectangle<int> bounds);
    std::unique_ptr<Knob> makeKnob (const char* parameterID, const juce::String& label, LabelFormat format,
                                    int size, juce::Rectangle<int> bounds, int textOffsetY = 0);
    std::unique_ptr<ImageToggle> makeSwitch (const juce::String& name, const void* offImage, int offSize,
                                             const void* onImage, int onSize, int size, bool initialState,
                                             juce::Rectangle<int> bounds);
    std::unique_ptr<WaveformToggle> makeWaveformButton (const juce::String& name, const void* offImage, int offSize,
                                                        const void* onImage, int onSize, juce::Rectangle<int> bounds);
    void buildFilterTypeBox();
    void createAttachments();
    void setWaveformClickActions();

    // The constructor and destructor use this to add and remove the waveform listener.
    VelorineAudioProcessor& audioProcessor;
    juce::Image backgroundImage;

    std::unique_ptr<ADSRVisualizer> adsrVisualizer;

    std::unique_ptr<Knob> attackKnob;
    std::unique_ptr<Knob> decayKnob;
    std::unique_ptr<Knob> sustainKnob;
    std::unique_ptr<Knob> releaseKnob;
    std::unique_ptr<Knob> unisonKnob;
    std::unique_ptr<Knob> cutoffKnob;
    std::unique_ptr<Knob> resonanceKnob;
    std::unique_ptr<Knob> masterKnob;
    std::unique_ptr<Knob> tremoloRateKnob;
    std::unique_ptr<Knob> tremoloDepthKnob;
    std::unique_ptr<Knob> chorusRateKnob;
    std::unique_ptr<Knob> chorusDepthKnob;
    std::unique_ptr<Knob> chorusMixKnob;
    std::unique_ptr<Knob> reverbDecayKnob;
    std::unique_ptr<Knob> reverbMixKnob;

    std::unique_ptr<juce::ComboBox> filterTypeBox;

    std::unique_ptr<ImageToggle> filterToggle;
    std::unique_ptr<ImageToggle> tremoloToggle;
    std::unique_ptr<ImageToggle> chorusToggle;
    std::unique_ptr<ImageToggle> reverbToggle;

    std::unique_ptr<WaveformToggle> sawToggle;
    std::unique_ptr<WaveformToggle> triangleToggle;
    std::unique_ptr<WaveformToggle> sineToggle;
    std::unique_ptr<WaveformToggle> squareToggle;
    std::unique_ptr<WaveformToggle> pulseToggle;

    // Declared after the controls they bind, so they are destroyed before those controls.
    std::unique_ptr<ButtonAttachment> filterEnabledAttachment;
    std::unique_ptr<ButtonAttachment> tremoloEnabledAttachment;
    std::unique_ptr<ButtonAttachment> chorusEnabledAttachment;
    std::unique_ptr<ButtonAttachment> reverbEnabledAttachment;
    std::unique_ptr<ComboBoxAttachment> filterTypeAttachment;

    // Built in the initializer list from the processor's keyboardState, so keys played here change
    // that shared state.
    juce::MidiKeyboardComponent keyboardComponent;

    std::unique_ptr<PresetSelector> presetSelector;
    std::unique_ptr<ModeSelector> modeSelector;
    ModeSelector::RoundedComboBoxLookAndFeel comboLookAndFeel;
    // Declared last, so it is destroyed first, ahead of the controls it covers.
    std::unique_ptr<VelorineSplashScreen> splashScreen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorineAudioProcessorEditor)
};
