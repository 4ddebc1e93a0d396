#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class VelorineAudioProcessor;

// How a knob writes its value in the box shown while it is dragged.
enum class LabelFormat
{
    None,
    Time,
    Plain,
    Decibels,
    Frequency,
    Percent
};

// A rotary control for one float parameter, drawn entirely in code. Dragging up or to the right
// raises the value, one host gesture spanning the whole drag; the knob follows its parameter
// whoever changes it, redrawing on the message thread.
class Knob : public juce::Component,
             private juce::AudioProcessorValueTreeState::Listener
{
public:
    Knob (VelorineAudioProcessor& processor, const juce::String& parameterID, const juce::String& labelText,
          LabelFormat format, bool isBipolar, int width, int height);
    Knob (VelorineAudioProcessor& processor, const juce::String& parameterID, const juce::String& labelText,
          LabelFormat format, bool isBipolar, int width, int height, int textOffsetY);
    ~Knob() override;

    void setKnobOffsetY (int offset);

    // The text that the value box shows for a value in the parameter's own units.
    static juce::String valueText (float value, LabelFormat format);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::RangedAudioParameter* getParameter() const;

    void drawDiscs (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius) const;
    void drawValueArc (juce::Graphics& g, juce::Point<float> centre, float outerRadius, float norm, float angle) const;
    void drawPointer (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float angle) const;
    void drawLabel (juce::Graphics& g, float fontHeight, int boxHeight) const;
    void drawValueBox (juce::Graphics& g, float value, float fontHeight, int boxHeight) const;

    juce::String paramID;
    juce::String label;
    LabelFormat labelFormat;
    VelorineAudioProcessor& processor;
    static constexpr float sweepAngle = 2.26892805f; // 130 degrees either side of straight up
    bool isBipolar;
    int knobWidth;
    int knobHeight;
    int knobOffsetY = 0;
    int textOffsetY = 0;
    bool isDragging = false;
    static constexpr float dragSensitivity = 100.0f;
    float dragValue = 0.0f;
    juce::Point<int> lastMousePosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
