/*
 * Draws the amplitude envelope as a line shape from the four envelope parameters. The constructor
 * subscribes to those parameters and seeds the atomic copies from their current raw values.
 * parameterChanged updates the matching copy and posts at most one pending repaint. paint builds
 * the curve with makeCurve, closes it along the bottom into a tinted area, then strokes a wide
 * translucent line under a thinner solid one.
 */
#include "editor/ADSRVisualizer.h"
#include "editor/Argb.h"
#include "editor/CoalescedUpdate.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

namespace
{
    constexpr Argb areaColour { 0x1aff823f };
    constexpr Argb glowColour { 0x80ff823f };
    constexpr Argb curveColour { 0xffff823f };

    // One list serves both subscribing and unsubscribing, so the two loops always cover the same
    // parameters.
    constexpr const char* envelopeParameterIDs[] = { ParameterIDs::ampAttack, ParameterIDs::ampDecay,
                                                     ParameterIDs::ampSustain, ParameterIDs::ampRelease };

    // Ten seconds or more fill a whole segment; -60 dB or less lies on the bottom line.
    constexpr float fullSegmentSeconds = 10.0f;
    constexpr float floorDecibels = -60.0f;

    // Clamps value / full to 0..1; with full 10, an attack of 2.5 s gives 0.25 and one of 12 s
    // gives 1. full must not be zero.
    float fractionOf (float value, float full) { return juce::jlimit (0.0f, 1.0f, value / full); }
}

ADSRVisualizer::ADSRVisualizer (VelorineAudioProcessor& p)
    : processor (p)
{
    // The first safe pointer to a component creates its shared weak reference. Making it here, on
    // the message thread, means the audio thread's listener calls only ever copy an existing one.
    [[maybe_unused]] const SafePointer<ADSRVisualizer> firstReference { this };

    for (auto* id : envelopeParameterIDs)
        processor.parameters.addParameterListener (id, this);

    // Listeners fire only on change, so without this seeding the curve would draw zero times until
    // a parameter moved.
    attack = processor.parameters.getRawParameterValue (ParameterIDs::ampAttack)->load();
    decay = processor.parameters.getRawParameterValue (ParameterIDs::ampDecay)->load();
    sustain = processor.parameters.getRawParameterValue (ParameterIDs::ampSustain)->load();
    release = processor.parameters.getRawParameterValue (ParameterIDs::ampRelease)->load();
}

ADSRVisualizer::~ADSRVisualizer()
{
    // Each subscription made in the constructor is removed here, so the tree never calls back into
    // a destroyed display.
    for (auto* id : envelopeParameterIDs)
        processor.parameters.removeParameterListener (id, this);
}

void ADSRVisualizer::parameterChanged (const juce::String& parameterID, float newValue)
{
    // An ID outside the four changes no value but still posts a repaint.
    if (parameterID == ParameterIDs::ampAttack)
        attack = newValue;
    else if (parameterID == ParameterIDs::ampDecay)
        decay = newValue;
    else if (parameterID == ParameterIDs::ampSustain)
        sustain = newValue;
    else if (parameterID == ParameterIDs::ampRelease)
        release = newValue;

    // This may run on the audio thread: only the message thread paints.
    postCoalescedUpdate (*this, repaintPending, [] (ADSRVisualizer& display) { display.repaint(); });
}

// The inner width is split into four equal segments: attack and decay each span their fraction of
// one, sustain always spans a whole one, and release spans its fraction of what remains to the
// right margin.
juce::Path ADSRVisualizer::makeCurve() const
{
    constexpr float margin = 10.0f;
    constexpr int segmentsAcross = 4;

    const float a = fractionOf (attack, fullSegmentSeconds);
    const float d = fractionOf (decay, fullSegmentSeconds);
    const float r = fractionOf (release, fullSegmentSeconds);
    // Maps decibels onto 0..1 above the floor: -60 dB gives 0, 0 dB gives 1, -15 dB gives 45 / 60
    // = 0.75; values above 0 dB clamp to 1.
    const float s = fractionOf (sustain - floorDecibels, -floorDecibels);

    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const float top = margin;
    const float bottom = height - margin;
    const float left = margin;
    const float right = width - margin;
    // Example: a width of 420 gives (420 - 20) / 4 = 100 pixels per segment.
    const float segment = (width - 2.0f * margin) / static_cast<float> (segmentsAcross);

    const float attackEnd = left + a * segment;
    const float decayEnd = attackEnd + d * segment;
    const float sustainEnd = decayEnd + segment;
    // The release takes its share of all the width left, not of one segment.
    const float releaseEnd = sustainEnd + r * (right - sustainEnd);
    // Screen y grows downward, so a level of 1 lands on top and 0 on bottom.
    const float sustainLevel = bottom + s * (top - bottom);

    juce::Path curve;
    curve.startNewSubPath (left, bottom);
    curve.lineTo (attackEnd, top);
    curve.lineTo (decayEnd, sustainLevel);
    curve.lineTo (sustainEnd, sustainLevel);
    curve.lineTo (releaseEnd, bottom);
    return curve;
}

void ADSRVisualizer::paint (juce::Graphics& g)
{
    constexpr float margin = 10.0f;
    constexpr float glowThickness = 3.0f;
    constexpr float curveThickness = 2.0f;

    const auto curve = makeCurve();

    auto area = curve;
    // Returns to the starting corner; this margin must match the one in makeCurve or the fill will
    // not meet the curve.
    area.lineTo (margin, static_cast<float> (getHeight()) - margin);
    area.closeSubPath();

    g.setColour (areaColour);
    g.fillPath (area);

    // The wider glow goes down first so the 2-pixel curve drawn over it leaves a half-pixel fringe
    // of glow on each side.
    g.setColour (glowColour);
    g.strokePath (curve, juce::PathStrokeType (glowThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (curveThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
