/*
 * A rotary control bound to one parameter of the processor's tree. The constructor subscribes to
 * that parameter, and each notification posts at most one pending repaint; paint rereads the
 * parameter every time rather than keeping a copy. A mouse press starts a host gesture and takes
 * the current normalised value, each drag moves that value by the pointer's travel and sends it to
 * the host, and release ends the gesture. Painting draws discs, a value arc, a pointer and the
 * label, plus a value box written by valueText while dragging.
 */
#include "editor/Knob.h"
#include "editor/Argb.h"
#include "editor/CoalescedUpdate.h"
#include "PluginProcessor.h"

namespace
{
    constexpr Argb outerDiscColour { 0xff2d3a5c };
    constexpr Argb innerDiscColour { 0xff495876 };
    constexpr Argb arcColour { 0xffff823f };
    constexpr Argb pointerColour { 0xffb4b4c8 };
    constexpr Argb labelColour { 0xffffffff };
    constexpr Argb valueBoxColour { 0xbf232c45 };
    constexpr Argb valueTextColour { 0xb2ffffff };

    // Whole parts are computed in single precision and truncated toward zero.
    int wholePart (float value) { return static_cast<int> (value); }

    // Fixed number of decimals: withDecimals (0.5f, 2) writes "0.50".
    juce::String withDecimals (float value, int decimals) { return juce::String (value, decimals); }
}

Knob::Knob (VelorineAudioProcessor& p, const juce::String& parameterID, const juce::String& labelText,
            LabelFormat format, bool bipolar, int width, int height)
    : Knob (p, parameterID, labelText, format, bipolar, width, height, 0)
{
}

Knob::Knob (VelorineAudioProcessor& p, const juce::String& parameterID, const juce::String& labelText,
            LabelFormat format, bool bipolar, int width, int height, int textOffset)
    : paramID (parameterID),
      label (labelText),
      labelFormat (format),
      processor (p),
      isBipolar (bipolar),
      knobWidth (width),
      knobHeight (height),
      textOffsetY (textOffset)
{
    setName (label);

    // The first safe pointer to a component creates its shared weak reference. Making it here, on
    // the message thread, means the audio thread's listener calls only ever copy an existing one.
    [[maybe_unused]] const SafePointer<Knob> firstReference { this };

    // Paired with the removal in the destructor, so the tree never calls a deleted knob.
    processor.parameters.addParameterListener (paramID, this);
    setSize (knobWidth, knobHeight);
}

Knob::~Knob()
{
    processor.parameters.removeParameterListener (paramID, this);
}

// Moves only the dial's centre; the label and value box keep their places.
void Knob::setKnobOffsetY (int offset)
{
    knobOffsetY = offset;
    repaint();
}

// Examples: Time 0.25 gives "250 ms" and 2.7 gives "2 s", truncated; Frequency 1.5 gives "1.50 Hz"
// and 440.7 gives "440 Hz"; Percent 0.5 gives " 50 %", with a leading space; Plain always has two
// decimals.
juce::String Knob::valueText (float value, LabelFormat format)
{
    constexpr float silenceDecibels = -96.0f;
    constexpr float decimalFrequencyLimit = 2.0f;

    switch (format)
    {
        case LabelFormat::None:
            return {};

        case LabelFormat::Time:
            if (value < 1.0f)
                return juce::String (wholePart (value * 1000.0f)) + " ms";
            return juce::String (wholePart (value)) + " s";

        case LabelFormat::Plain:
            return withDecimals (value, 2);

        case LabelFormat::Decibels:
            // At or below -96 dB a fixed silence text replaces the number.
            if (value <= silenceDecibels)
                return juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e dB"));
            return withDecimals (value, 1) + " dB";

        case LabelFormat::Frequency:
            if (value < decimalFrequencyLimit)
                return withDecimals (value, 2) + " Hz";
            return juce::String (wholePart (value)) + " Hz";

        case LabelFormat::Percent:
            return " " + juce::String (wholePart (value * 100.0f)) + " %";
    }

    // Reached only for a value outside the listed enumerators.
    return {};
}

void Knob::parameterChanged (const juce::String&, float)
{
    // This may run on the audio thread: only the message thread paints, and the knob rereads its
    // parameter when it does.
    postCoalescedUpdate (*this, repaintPending, [] (Knob& knob) { knob.repaint(); });
}

juce::RangedAudioParameter* Knob::getParameter() const
{
    return processor.parameters.getParameter (paramID);
}

// The drag starts from the parameter's current normalised value, so a drag continues from where
// the knob stands; with no parameter it starts at 0 and no gesture begins.
void Knob::mouseDown (const juce::MouseEvent& event)
{
    isDragging = true;
    lastMousePosition = event.getPosition();

    auto* parameter = getParameter();
    dragValue = parameter != nullptr ? parameter->getValue() : 0.0f;
    repaint();

    if (parameter != nullptr)
        parameter->beginChangeGesture();
}

void Knob::mouseDrag (const juce::MouseEvent& event)
{
    juce::Desktop::getInstance().getMainMouseSource().showMouseCursor (juce::MouseCursor::CopyingCursor);

    // Right and up both raise the value, so a diagonal up-right drag counts twice.
    const auto position = event.getPosition();
    const int delta = (position.x - lastMousePosition.x) - (position.y - lastMousePosition.y);
    lastMousePosition = position;

    // Example: 40 pixels right with no vertical movement gives 40 / 400 = +0.1, so crossing the
    // whole range needs 400 pixels of net travel; the result clamps to 0..1.
    dragValue = juce::jlimit (0.0f, 1.0f, dragValue + static_cast<float> (delta) / (4.0f * dragSensitivity));

    // No repaint here: the parameter's notification posts one.
    if (auto* parameter = getParameter())
        parameter->setValueNotifyingHost (dragValue);
}

void Knob::mouseUp (const juce::MouseEvent&)
{
    // Clearing the flag and repainting hides the value box; the gesture opened in mouseDown is
    // closed here.
    isDragging = false;

    if (auto* parameter = getParameter())
        parameter->endChangeGesture();

    repaint();
}

void Knob::paint (juce::Graphics& g)
{
    auto* parameter = getParameter();
    // An ID missing from the tree draws nothing at all.
    if (parameter == nullptr)
        return;

    // The normalised value drives the geometry; the converted value in the parameter's own units
    // drives only the text.
    const float norm = parameter->getValue();
    const float value = parameter->convertFrom0to1 (norm);

    const juce::Point<float> centre { static_cast<float> (getWidth()) * 0.5f,
                                      static_cast<float> (getHeight()) * 0.5f + static_cast<float> (knobOffsetY) };
    // The smaller side sets the dial: an 80 by 100 knob gives size 80, inner radius 28 and outer
    // radius 30.
    const float size = static_cast<float> (juce::jmin (knobWidth, knobHeight));
    const float innerRadius = 0.35f * size;
    const float outerRadius = innerRadius + 2.0f;
    // Normalised 0 gives -sweepAngle, 0.5 gives 0 (straight up) and 1 gives +sweepAngle.
    const float angle = -sweepAngle + 2.0f * sweepAngle * norm;

    drawDiscs (g, centre, innerRadius, outerRadius);
    drawValueArc (g, centre, outerRadius, norm, angle);
    drawPointer (g, centre, innerRadius, angle);

    constexpr float minimumFontHeight = 11.0f;
    constexpr int minimumBoxHeight = 20;
    // Both scale at a fifth of the height with floors: a height of 100 gives font 20 and box 20, a
    // height of 40 gives font 11 and box 20.
    const float fontHeight = juce::jmax (static_cast<float> (knobHeight) / 5.0f, minimumFontHeight);
    const int boxHeight = juce::jmax (knobHeight / 5, minimumBoxHeight);

    drawLabel (g, fontHeight, boxHeight);

    if (isDragging)
        drawValueBox (g, value, fontHeight, boxHeight);
}

void Knob::drawDiscs (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius) const
{
    g.setColour (outerDiscColour);
    g.fillEllipse (juce::Rectangle<float> (outerRadius * 2.0f, outerRadius * 2.0f).withCentre (centre));

    g.setColour (innerDiscColour);
    g.fillEllipse (juce::Rectangle<float> (innerRadius * 2.0f, innerRadius * 2.0f).withCentre (centre));
}

void Knob::drawValueArc (juce::Graphics& g, juce::Point<float> centre, float outerRadius, float norm, float angle) const
{
    constexpr float bipolarCentre = 0.5f;

    // A bipolar arc runs from straight up toward the pointer and vanishes at exactly the centre; a
    // unipolar arc runs from the lowest angle and vanishes at 0.
    if (isBipolar ? norm == bipolarCentre : norm <= 0.0f)
        return;

    const float startAngle = isBipolar ? 0.0f : -sweepAngle;

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, outerRadius, outerRadius, 0.0f, startAngle, angle, true);

    constexpr float arcThickness = 2.0f;
    g.setColour (arcColour);
    g.strokePath (arc, juce::PathStrokeType (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void Knob::drawPointer (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float angle) const
{
    constexpr float innerGap = 4.5f;
    constexpr float minimumThickness = 1.5f;

    juce::Path pointer;
    // A vertical segment above the origin, from 0.4 of the inner radius out to 4.5 pixels short of
    // the rim; the transform below rotates it by angle and moves it to the centre.
    pointer.addLineSegment ({ 0.0f, -0.4f * innerRadius, 0.0f, innerGap - innerRadius }, 0.1f);

    const float thickness = juce::jmax (0.15f * innerRadius, minimumThickness);
    // Replaces the line with its stroked outline, so fillPath can draw it with the rotation
    // applied.
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (pointer, pointer);

    g.setColour (pointerColour);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre));
}

void Knob::drawLabel (juce::Graphics& g, float fontHeight, int boxHeight) const
{
    constexpr float minimumFontHeight = 11.0f;
    // Fonts above the minimum sit 3 pixels above the text offset, minimum-size fonts 5 pixels
    // above.
    const int top = fontHeight > minimumFontHeight ? textOffsetY - 3 : textOffsetY - 5;

    g.setColour (labelColour);
    g.setFont (fontHeight);
    g.drawText (label, juce::Rectangle<int> (0, top, getWidth(), boxHeight), juce::Justification::centred, true);
}

void Knob::drawValueBox (juce::Graphics& g, float value, float fontHeight, int boxHeight) const
{
    constexpr float cornerSize = 15.0f;
    // Example: height 100, box 20 and offset 0 put the text at 100 - 22 = 78.
    const int top = getHeight() - static_cast<int> (1.1f * static_cast<float> (boxHeight)) + textOffsetY;

    g.setColour (valueBoxColour);
    // The background reaches 2 pixels above and below the text and starts 4 pixels in, ending 8
    // pixels short of the right edge.
    g.fillRoundedRectangle (juce::Rectangle<int> (4, top - 2, getWidth() - 12, boxHeight + 4).toFloat(), cornerSize);

    g.setColour (valueTextColour);
    g.setFont (0.9f * fontHeight);
    g.drawText (valueText (value, labelFormat), juce::Rectangle<int> (0, top, getWidth(), boxHeight),
                juce::Justification::centred, true);
}
