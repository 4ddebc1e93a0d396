/*
 * Lays out the mode selector, the envelope view and the fifteen knobs listed in editorKnobs on a
 * bare 800 by 375 canvas, at the bounds the editor gives them. It renders the canvas at double
 * scale and saves the picture for a person to inspect. Every control is built on one fresh
 * processor, so each shows its parameter's default. The test owns the controls, and destroys them
 * before it drains the message queue.
 */
#include "editor/ADSRVisualizer.h"
#include "editor/Knob.h"
#include "editor/ModeSelector.h"
#include "ControlTestSupport.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Fills the rendering behind the controls. It has the same value as navyColour in EditorTest.
    const juce::Colour editorColour { 0xff232c45 };

    // One knob's construction arguments and its place on the canvas, in canvas coordinates.
    struct KnobPlace
    {
        const char* id;
        const char* label;
        LabelFormat format;
        // Passed as both of the knob's size arguments, so it can be smaller than bounds: a 50 knob
        // sits in a 50 by 70 box.
        int size;
        juce::Rectangle<int> bounds;
        // Passed as the Knob constructor's last argument.
        int textOffsetY;
        // Applied through setKnobOffsetY after construction, not through the constructor.
        int knobOffsetY;
    };

    // The editor's own arrangement of these controls, without its artwork.
    const KnobPlace editorKnobs[] = {
        { ParameterIDs::ampAttack, "ATTACK", LabelFormat::Time, 50, { 15, 230, 50, 70 }, 0, 0 },
        { ParameterIDs::ampDecay, "DECAY", LabelFormat::Time, 50, { 65, 230, 50, 70 }, 0, 0 },
        { ParameterIDs::ampSustain, "SUSTAIN", LabelFormat::Decibels, 50, { 115, 230, 50, 70 }, 0, 0 },
        { ParameterIDs::ampRelease, "RELEASE", LabelFormat::Time, 50, { 165, 230, 50, 70 }, 0, 0 },
        { ParameterIDs::tremoloFreq, "RATE", LabelFormat::Frequency, 40, { 605, 95, 50, 60 }, 0, 0 },
        { ParameterIDs::tremoloDepth, "DEPTH", LabelFormat::Percent, 40, { 685, 95, 50, 60 }, 0, 0 },
        { ParameterIDs::chorusRate, "RATE", LabelFormat::Frequency, 40, { 565, 180, 60, 60 }, 0, 0 },
        { ParameterIDs::chorusDepth, "DEPTH", LabelFormat::Percent, 40, { 630, 180, 60, 60 }, 0, 0 },
        { ParameterIDs::chorusMix, "MIX", LabelFormat::Percent, 40, { 700, 180, 60, 60 }, 0, 0 },
        { ParameterIDs::unisonAmount, "", LabelFormat::Plain, 90, { 280, 225, 85, 100 }, -10, -10 },
        { ParameterIDs::cutoffFreq, "", LabelFormat::Frequency, 90, { 370, 225, 85, 100 }, -10, -10 },
        { ParameterIDs::filterResonance, "", LabelFormat::Plain, 40, { 450, 230, 55, 55 }, 0, -10 },
        { ParameterIDs::reverbDecay, "DECAY", LabelFormat::Percent, 40, { 565, 255, 60, 60 }, 0, 0 },
        { ParameterIDs::reverbMix, "MIX", LabelFormat::Percent, 40, { 630, 255, 60, 60 }, 0, 0 },
        { ParameterIDs::masterLevel, "", LabelFormat::Decibels, 50, { 710, 250, 60, 60 }, 0, 0 },
    };
}

// Not a check of any one control: it lays this subsystem's controls out as the editor will, at
// the parameters' defaults, so that a person can judge them side by side.
TEST (ControlGallery, RendersTheControlsWhereTheEditorPlacesThem)
{
    juceEnvironment();
    VelorineAudioProcessor processor;

    juce::Component canvas;
    // Same size as the editor's own bounds, so the bounds below land where the editor puts them.
    canvas.setSize (800, 375);

    // The canvas keeps only child pointers, so this vector owns the controls until the end of the
    // test.
    std::vector<std::unique_ptr<juce::Component>> placed;
    // Adds the control as a visible child, sets its bounds, then moves ownership into placed.
    auto place = [&canvas, &placed] (std::unique_ptr<juce::Component> control, juce::Rectangle<int> bounds)
    {
        canvas.addAndMakeVisible (*control);
        control->setBounds (bounds);
        placed.push_back (std::move (control));
    };

    place (std::make_unique<ModeSelector> (processor.parameters), { 528, 5, 120, 45 });
    place (std::make_unique<ADSRVisualizer> (processor), { 30, 105, 182, 85 });

    for (const auto& k : editorKnobs)
    {
        auto knob = std::make_unique<Knob> (processor, k.id, k.label, k.format, false, k.size, k.size, k.textOffsetY);
        knob->setKnobOffsetY (k.knobOffsetY);
        place (std::move (knob), k.bounds);
    }

    // At scale 2.0 the 800 by 375 canvas becomes a 1600 by 750 image, which the width check below
    // confirms.
    const auto image = controls::render (canvas, editorColour, 2.0f);
    saveRendering (image, "controls-in-place");
    EXPECT_EQ (image.getWidth(), 1600);

    // Destroys the controls first, then runs any messages they left queued, so none reaches the
    // next test.
    placed.clear();
    controls::dispatchPendingMessages();
}
