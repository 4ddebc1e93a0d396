/*
 * Builds the synth's editor window. The constructor makes every knob, switch, waveform button and
 * selector through small helpers that add and place each one, then binds the switches and
 * filter-type box to their parameters through attachments. The waveform buttons are not attached:
 * a click sets the choice parameter directly, and a listener on that parameter refreshes all five
 * buttons on the message thread, so buttons and parameter agree whichever side changed. The
 * artwork is painted under the children, resized lays the keyboard along the bottom edge, and a
 * release over the logo shows the about panel.
 */
#include "editor/PluginEditor.h"
#include "editor/Argb.h"
#include "editor/CoalescedUpdate.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <BinaryData.h>

namespace
{
    constexpr int editorWidth = 800;
    constexpr int editorHeight = 375;
    // Height of the strip resized gives the keyboard: 375 - 50 leaves it spanning y 325 to 375.
    constexpr int keyboardHeight = 50;
    // With 20-pixel white keys, 800 / 20 = 40 of them fit across the window.
    constexpr float keyWidth = 20.0f;

    // The maker's logo in the artwork; a release there opens the about panel.
    juce::Rectangle<int> logoArea() { return { 650, 10, 140, 40 }; }

    constexpr Argb filterTypeBackgroundColour { 0xff232c45 };

    constexpr const char* pluginVersion = "0.5.0";
    constexpr const char* architecture = "x64";

    // Three knobs sit higher in their bounds than the rest, under their printed headings.
    constexpr int raisedKnobOffset = -10;
    constexpr int raisedLabelOffset = -10;

    constexpr int envelopeKnobSize = 50;
    constexpr int effectKnobSize = 40;
    constexpr int toneKnobSize = 90;
    constexpr int masterKnobSize = 50;
    constexpr int lightSwitchSize = 14;
    constexpr int filterSwitchSize = 16;

    // The waveform choices in the parameter's order: Sine, Saw, Square, Triangle, Pulse.
    enum WaveformChoice { sineChoice, sawChoice, squareChoice, triangleChoice, pulseChoice };
    // The last choice's index (4), held as a float so the division in normalisedWaveform is not
    // integer division.
    constexpr float lastWaveformChoice = pulseChoice;

    // Maps a choice onto the parameter's 0..1 range by dividing by the last index. For example,
    // squareChoice (2) gives 2 / 4 = 0.5 and pulseChoice gives 1.0. The values stay correct only
    // while the enum lists the parameter's five choices in order.
    float normalisedWaveform (WaveformChoice choice) { return static_cast<float> (choice) / lastWaveformChoice; }

    // Widens a binary resource's int size to the std::size_t byte count passed to the toggle
    // constructors.
    std::size_t byteCount (int size) { return static_cast<std::size_t> (size); }
}

VelorineAudioProcessorEditor::VelorineAudioProcessorEditor (VelorineAudioProcessor& p)
    : AudioProcessorEditor (&p),
      audioProcessor (p),
      keyboardComponent (p.keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    // The first safe pointer to a component creates its shared weak reference. Making it here, on
    // the message thread, means the audio thread's listener calls only ever copy an existing one.
    [[maybe_unused]] const SafePointer<VelorineAudioProcessorEditor> firstReference { this };

    // ImageCache keeps the decoded image, so reopening the editor reuses it. A failed load yields
    // a null image, from which paint draws nothing.
    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::velorine_bg_png, BinaryData::velorine_bg_pngSize);
    // Sized before any child exists. The resized call this triggers only places the keyboard, and
    // its null check covers the missing splash screen.
    setSize (editorWidth, editorHeight);

    presetSelector = std::make_unique<PresetSelector> (audioProcessor.presetManager);
    place (*presetSelector, { 255, 5, 250, 45 });

    modeSelector = std::make_unique<ModeSelector> (audioProcessor.parameters);
    place (*modeSelector, { 528, 5, 120, 45 });

    adsrVisualizer = std::make_unique<ADSRVisualizer> (audioProcessor);
    place (*adsrVisualizer, { 30, 105, 182, 85 });

    // Each make helper adds the control to the editor and sets its bounds; the unique_ptr members
    // hold ownership.
    attackKnob = makeKnob (ParameterIDs::ampAttack, "ATTACK", LabelFormat::Time, envelopeKnobSize, { 15, 230, 50, 70 });
    decayKnob = makeKnob (ParameterIDs::ampDecay, "DECAY", LabelFormat::Time, envelopeKnobSize, { 65, 230, 50, 70 });
    sustainKnob = makeKnob (ParameterIDs::ampSustain, "SUSTAIN", LabelFormat::Decibels, envelopeKnobSize, { 115, 230, 50, 70 });
    releaseKnob = makeKnob (ParameterIDs::ampRelease, "RELEASE", LabelFormat::Time, envelopeKnobSize, { 165, 230, 50, 70 });

    // Left to right they do not follow the parameter's order of choices.
    sawToggle = makeWaveformButton ("Saw", BinaryData::sawtooth_png, BinaryData::sawtooth_pngSize,
                                    BinaryData::sawtooth_on_png, BinaryData::sawtooth_on_pngSize, { 242, 125, 55, 35 });
    triangleToggle = makeWaveformButton ("Tri", BinaryData::triangle_png, BinaryData::triangle_pngSize,
                                         BinaryData::triangle_on_png, BinaryData::triangle_on_pngSize, { 297, 125, 55, 35 });
    sineToggle = makeWaveformButton ("Sin", BinaryData::sine_png, BinaryData::sine_pngSize,
                                     BinaryData::sine_on_png, BinaryData::sine_on_pngSize, { 352, 125, 55, 35 });
    squareToggle = makeWaveformButton ("Sqr", BinaryData::square_png, BinaryData::square_pngSize,
                                       BinaryData::square_on_png, BinaryData::square_on_pngSize, { 407, 125, 55, 35 });
    pulseToggle = makeWaveformButton ("Pulse", BinaryData::pulse_png, BinaryData::pulse_pngSize,
                                      BinaryData::pulse_on_png, BinaryData::pulse_on_pngSize, { 462, 125, 55, 35 });

    tremoloToggle = makeSwitch ("Tremolo", BinaryData::toggle_light_png, BinaryData::toggle_light_pngSize,
                                BinaryData::toggle_light_on_png, BinaryData::toggle_light_on_pngSize,
                                lightSwitchSize, true, { 588, 90, 14, 14 });
    tremoloRateKnob = makeKnob (ParameterIDs::tremoloFreq, "RATE", LabelFormat::Frequency, effectKnobSize, { 605, 95, 50, 60 });
    tremoloDepthKnob = makeKnob (ParameterIDs::tremoloDepth, "DEPTH", LabelFormat::Percent, effectKnobSize, { 685, 95, 50, 60 });

    chorusToggle = makeSwitch ("Chorus", BinaryData::toggle_light_png, BinaryData::toggle_light_pngSize,
                               BinaryData::toggle_light_on_png, BinaryData::toggle_light_on_pngSize,
                               lightSwitchSize, false, { 605, 160, 14, 14 });
    chorusRateKnob = makeKnob (ParameterIDs::chorusRate, "RATE", LabelFormat::Frequency, effectKnobSize, { 565, 180, 60, 60 });
    chorusDepthKnob = makeKnob (ParameterIDs::chorusDepth, "DEPTH", LabelFormat::Percent, effectKnobSize, { 630, 180, 60, 60 });
    chorusMixKnob = makeKnob (ParameterIDs::chorusMix, "MIX", LabelFormat::Percent, effectKnobSize, { 700, 180, 60, 60 });

    // No label text is passed here, nor for cutoff, resonance and master. Both the knob and its
    // value text are moved up by 10 pixels.
    unisonKnob = makeKnob (ParameterIDs::unisonAmount, {}, LabelFormat::Plain, toneKnobSize, { 280, 225, 85, 100 }, raisedLabelOffset);
    unisonKnob->setKnobOffsetY (raisedKnobOffset);

    // Built at 16 x 16 but placed at 13 x 13, where the image is drawn shrunk to fit.
    filterToggle = makeSwitch ("FILTER", BinaryData::toggle_dark_png, BinaryData::toggle_dark_pngSize,
                               BinaryData::toggle_dark_on_png, BinaryData::toggle_dark_on_pngSize,
                               filterSwitchSize, true, { 438, 199, 13, 13 });

    cutoffKnob = makeKnob (ParameterIDs::cutoffFreq, {}, LabelFormat::Frequency, toneKnobSize, { 370, 225, 85, 100 }, raisedLabelOffset);
    cutoffKnob->setKnobOffsetY (raisedKnobOffset);

    // Resonance raises only its knob; its value text keeps the default offset of 0.
    resonanceKnob = makeKnob (ParameterIDs::filterResonance, {}, LabelFormat::Plain, effectKnobSize, { 450, 230, 55, 55 });
    resonanceKnob->setKnobOffsetY (raisedKnobOffset);

    // This must come before createAttachments, which dereferences the box and selects the item for
    // the parameter's current value, so the items have to exist by then.
    buildFilterTypeBox();

    reverbToggle = makeSwitch ("Reverb", BinaryData::toggle_light_png, BinaryData::toggle_light_pngSize,
                               BinaryData::toggle_light_on_png, BinaryData::toggle_light_on_pngSize,
                               lightSwitchSize, true, { 605, 240, 14, 14 });
    // The reverb's decay reads as a percentage while dragged, unlike the envelope's decay.
    reverbDecayKnob = makeKnob (ParameterIDs::reverbDecay, "DECAY", LabelFormat::Percent, effectKnobSize, { 565, 255, 60, 60 });
    reverbMixKnob = makeKnob (ParameterIDs::reverbMix, "MIX", LabelFormat::Percent, effectKnobSize, { 630, 255, 60, 60 });

    masterKnob = makeKnob (ParameterIDs::masterLevel, {}, LabelFormat::Decibels, masterKnobSize, { 710, 250, 60, 60 });

    // Runs after every switch and the box exist, since each attachment dereferences its control.
    // The attachments then replace the initial states given to makeSwitch.
    createAttachments();
    setWaveformClickActions();

    // Subscribing before the first read means a waveform change arriving in between still triggers
    // a refresh rather than being missed.
    audioProcessor.parameters.addParameterListener (ParameterIDs::waveform, this);
    updateWaveformButtons();

    presetSelector->updateSelection();

    splashScreen = std::make_unique<VelorineSplashScreen> (pluginVersion, architecture);
    // Added hidden and covering the whole window; only mouseUp shows it.
    addChildComponent (*splashScreen);
    splashScreen->setBounds (0, 0, editorWidth, editorHeight);
    splashScreen->setVisible (false);

    // Added last, so it lies over everything until the about panel is brought to the front.
    addAndMakeVisible (keyboardComponent);
    keyboardComponent.setKeyWidth (keyWidth);
}

VelorineAudioProcessorEditor::~VelorineAudioProcessorEditor()
{
    // Unsubscribes first, so the parameter stops calling into this editor before its members begin
    // to be destroyed.
    audioProcessor.parameters.removeParameterListener (ParameterIDs::waveform, this);

    // The look-and-feel is declared after the box and so would be destroyed before it.
    if (filterTypeBox != nullptr)
        filterTypeBox->setLookAndFeel (nullptr);
}

void VelorineAudioProcessorEditor::place (juce::Component& control, juce::Rectangle<int> bounds)
{
    addAndMakeVisible (control);
    control.setBounds (bounds);
}

std::unique_ptr<Knob> VelorineAudioProcessorEditor::makeKnob (const char* parameterID, const juce::String& label,
                                                              LabelFormat format, int size,
                                                              juce::Rectangle<int> bounds, int textOffsetY)
{
    // Every knob here is unipolar. Width and height both take size, so each knob is square inside
    // its wider bounds.
    constexpr bool isBipolar = false;
    auto knob = std::make_unique<Knob> (audioProcessor, parameterID, label, format, isBipolar, size, size, textOffsetY);
    place (*knob, bounds);
    return knob;
}

std::unique_ptr<ImageToggle> VelorineAudioProcessorEditor::makeSwitch (const juce::String& name,
                                                                       const void* offImage, int offSize,
                                                                       const void* onImage, int onSize, int size,
                                                                       bool initialState, juce::Rectangle<int> bounds)
{
    auto toggle = std::make_unique<ImageToggle> (name, offImage, byteCount (offSize), onImage, byteCount (onSize), size, size);
    addAndMakeVisible (*toggle);
    // Stands only until the attachment shows the parameter's real value.
    toggle->setToggleState (initialState, juce::dontSendNotification);
    toggle->setBounds (bounds);
    return toggle;
}

std::unique_ptr<WaveformToggle> VelorineAudioProcessorEditor::makeWaveformButton (const juce::String& name,
                                                                                  const void* offImage, int offSize,
                                                                                  const void* onImage, int onSize,
                                                                                  juce::Rectangle<int> bounds)
{
    auto button = std::make_unique<WaveformToggle> (name, offImage, byteCount (offSize), onImage, byteCount (onSize));
    place (*button, bounds);
    return button;
}

void VelorineAudioProcessorEditor::buildFilterTypeBox()
{
    filterTypeBox = std::make_unique<juce::ComboBox>();
    addAndMakeVisible (*filterTypeBox);

    // IDs start at 1 because a ComboBox treats ID 0 as no selection. The attachment matches the
    // parameter's choices to items by position, so LP, BP, HP must follow the parameter's order.
    filterTypeBox->addItem ("LP", 1);
    filterTypeBox->addItem ("BP", 2);
    filterTypeBox->addItem ("HP", 3);

    // The box only points at this member look-and-feel, which is why the destructor detaches it.
    filterTypeBox->setLookAndFeel (&comboLookAndFeel);
    ModeSelector::RoundedComboBoxLookAndFeel::colourBox (*filterTypeBox, filterTypeBackgroundColour);
    filterTypeBox->setJustificationType (juce::Justification::centred);

    filterTypeBox->setBounds (450, 270, 60, 28);
}

void VelorineAudioProcessorEditor::createAttachments()
{
    auto& tree = audioProcessor.parameters;
    filterEnabledAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::filterEnabled, *filterToggle);
    tremoloEnabledAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::tremoloEnabled, *tremoloToggle);
    chorusEnabledAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::chorusEnabled, *chorusToggle);
    reverbEnabledAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::reverbEnabled, *reverbToggle);
    filterTypeAttachment = std::make_unique<ComboBoxAttachment> (tree, ParameterIDs::filterType, *filterTypeBox);
}

void VelorineAudioProcessorEditor::setWaveformClickActions()
{
    // Returns one click action per choice; capturing choice by value gives each button its own
    // fixed index.
    const auto setWaveform = [this] (WaveformChoice choice)
    {
        return [this, choice]
        {
            // A single value, without a gesture: a click is one complete edit.
            if (auto* parameter = audioProcessor.parameters.getParameter (ParameterIDs::waveform))
                parameter->setValueNotifyingHost (normalisedWaveform (choice));
        };
    };

    sineToggle->onClick = setWaveform (sineChoice);
    sawToggle->onClick = setWaveform (sawChoice);
    squareToggle->onClick = setWaveform (squareChoice);
    triangleToggle->onClick = setWaveform (triangleChoice);
    pulseToggle->onClick = setWaveform (pulseChoice);
}

void VelorineAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID != ParameterIDs::waveform)
        return;

    // This may run on the audio thread: only the message thread touches the buttons, and it reads
    // the parameter afresh when the call runs.
    postCoalescedUpdate (*this, waveformUpdatePending,
                         [] (VelorineAudioProcessorEditor& editor) { editor.updateWaveformButtons(); });
}

void VelorineAudioProcessorEditor::updateWaveformButtons()
{
    // The cast yields null, and the method returns leaving the buttons unchanged, if the waveform
    // parameter is missing or is not a choice parameter.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.parameters.getParameter (ParameterIDs::waveform));

    if (choice == nullptr)
        return;

    // Without notification, so no click action runs and the parameter is not set again.
    const int index = choice->getIndex();
    // Exactly one button lights for an index in 0..4; for example, index 2 lights only
    // squareToggle. Any other index leaves all five off.
    sineToggle->setToggleState (index == sineChoice, juce::dontSendNotification);
    sawToggle->setToggleState (index == sawChoice, juce::dontSendNotification);
    squareToggle->setToggleState (index == squareChoice, juce::dontSendNotification);
    triangleToggle->setToggleState (index == triangleChoice, juce::dontSendNotification);
    pulseToggle->setToggleState (index == pulseChoice, juce::dontSendNotification);
}

void VelorineAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The fill shows through any transparent part of the artwork, or across the whole window if
    // the image failed to load.
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    // Stretched, not kept in proportion: the artwork is drawn for exactly this area.
    g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void VelorineAudioProcessorEditor::resized()
{
    // The first call comes from the constructor, before the about panel exists.
    if (splashScreen != nullptr)
        splashScreen->setBounds (getLocalBounds());

    // removeFromBottom works on a temporary copy of the bounds and returns the bottom strip at
    // full width: { 0, 325, 800, 50 }.
    keyboardComponent.setBounds (getLocalBounds().removeFromBottom (keyboardHeight));
}

void VelorineAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    // Only the release position counts, wherever the press began.
    if (! logoArea().contains (event.x, event.y))
        return;

    // Only releases on the editor's own background arrive here, because child controls take their
    // own clicks; no control lies inside the logo area. toFront(true) lifts the panel above the
    // keyboard, which was added last, and gives it keyboard focus.
    splashScreen->setVisible (true);
    splashScreen->toFront (true);
}
