/*
 * Exercises the Knob editor control against a real VelorineAudioProcessor: its value text for each
 * LabelFormat, its size and name, the arc, pointer, discs, label and value box it paints, and how
 * mouse drags become parameter edits and host gestures. Painting is checked by rendering the knob
 * at four times scale through the shared control helpers and sampling single pixels at polar
 * positions around the knob centre, compared with the colours below within a tolerance. Parameter
 * changes go through setValueNotifyingHost, so the knob sees them as it would see a host or
 * automation edit. The fixture flushes the message queue after each test, so deferred repaints run
 * while the processor still exists.
 */
#include "editor/Knob.h"
#include "ControlTestSupport.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
    // Expected colours for the background the knob is rendered on and for each painted part; the
    // value box colour is only compared after being blended over the inner disc with
    // controls::over.
    const juce::Colour panelColour { 0xff3a4a6f };
    const juce::Colour outerDiscColour { 0xff2d3a5c };
    const juce::Colour innerDiscColour { 0xff495876 };
    const juce::Colour arcColour { 0xffff823f };
    const juce::Colour pointerColour { 0xffb4b4c8 };
    const juce::Colour valueBoxColour { 0xbf232c45 };

    // Probes read a 4x rendering, so that a sample taken on a thin line lies well inside it.
    constexpr float probeScale = 4.0f;

    // Scales a point in the knob's own coordinates to the 4x image and truncates, so (25, 35)
    // reads pixel (100, 140).
    juce::Colour probe (const juce::Image& image, juce::Point<float> point)
    {
        return image.getPixelAt (static_cast<int> (point.x * probeScale), static_cast<int> (point.y * probeScale));
    }

    // A point at a distance from the centre, at an angle in degrees clockwise from straight up.
    juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees)
    {
        // Screen y grows downwards, so x uses sin and y uses minus cos; polar ({25, 35}, 19.5, 90)
        // gives (44.5, 35), and 180 degrees points straight down.
        const float radians = juce::degreesToRadians (degrees);
        return { centre.x + radius * std::sin (radians), centre.y - radius * std::cos (radians) };
    }

    // Counts what a host would see of a parameter's edits.
    struct HostRecorder : juce::AudioProcessorListener
    {
        // Each call counts as one value change and keeps the newest normalised value, so the drag
        // test can check both that every step reached the host and what it sent.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float newValue) override
        {
            ++valueChanges;
            lastValue = newValue;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Begins and ends are counted apart, so a test can prove that a whole drag opens and
        // closes exactly one gesture.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

        int valueChanges = 0;
        int gestureBegins = 0;
        int gestureEnds = 0;
        // Starts outside the normalised range 0 to 1, so an expected value cannot match one that
        // never arrived.
        float lastValue = -1.0f;
    };

    class KnobTest : public testing::Test
    {
    protected:
        void SetUp() override { juceEnvironment(); }

        // Delivers messages still queued, such as repaints posted from another thread, while the
        // fixture's processor still exists; fixture members are destroyed only after TearDown.
        void TearDown() override { controls::dispatchPendingMessages(); }

        // The lookup result is dereferenced directly, so each id passed must name a parameter in
        // the processor's tree.
        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

        // Takes a normalised 0 to 1 value and notifies listeners as a host edit would, which is
        // how the knob learns of changes made outside it.
        void setNormalised (const char* id, float value) { parameter (id).setValueNotifyingHost (value); }

        // A knob with the envelope knobs' size and bounds, on the linear master level.
        std::unique_ptr<Knob> makeEnvelopeSizedKnob (bool bipolar = false)
        {
            // The 50 x 50 nominal knob sits in 50 x 70 bounds, so its centre is (25, 35); the
            // constants below follow from this layout.
            auto knob = std::make_unique<Knob> (processor, ParameterIDs::masterLevel, "ATTACK",
                                                LabelFormat::Decibels, bipolar, 50, 50);
            knob->setBounds (0, 0, 50, 70);
            return knob;
        }

        // Owns the parameter tree every knob attaches to; each knob a test makes is destroyed
        // before it.
        VelorineAudioProcessor processor;
    };

    // The inner radius 17.5 is 0.35 of the 50 px nominal size and the outer ring is 2 px wider,
    // matching the disc test's cases for other sizes.
    const juce::Point<float> envelopeKnobCentre { 25.0f, 35.0f };
    constexpr float envelopeInnerRadius = 17.5f;
    constexpr float envelopeOuterRadius = 19.5f;

    // The wider tolerance of 40 accepts arc pixels softened by anti-aliasing.
    bool isArc (juce::Colour colour) { return controls::looksLike (colour, arcColour, 40); }
}

// Checks Knob::valueText without a knob: time below a second shows truncated milliseconds, from a
// second on truncated whole seconds; plain shows two rounded decimals; decibels one decimal, with
// a single silence text for -96 and below; frequency two decimals below 2 Hz and truncated whole
// hertz from 2 Hz on; percent multiplies by 100 after a leading space.
TEST (KnobValueText, FollowsItsFormat)
{
    struct Case { const char* name; LabelFormat format; float value; const char* expected; };
    // The branch is chosen on the raw value before rounding: -95.96 is above silence yet prints
    // -96.0 dB, and 1.999 stays in the two-decimal branch and prints 2.00 Hz.
    const Case cases[] = {
        { "no format", LabelFormat::None, 0.5f, "" },
        { "time below a second in milliseconds", LabelFormat::Time, 0.5f, "500 ms" },
        { "milliseconds are truncated", LabelFormat::Time, 0.25f, "250 ms" },
        { "shortest time", LabelFormat::Time, 0.01f, "10 ms" },
        { "just below a second", LabelFormat::Time, 0.999f, "999 ms" },
        { "exactly a second", LabelFormat::Time, 1.0f, "1 s" },
        { "seconds are truncated", LabelFormat::Time, 1.9f, "1 s" },
        { "longest release", LabelFormat::Time, 60.0f, "60 s" },
        { "plain with two decimals", LabelFormat::Plain, 1.2f, "1.20" },
        { "plain rounds to two decimals", LabelFormat::Plain, 0.456f, "0.46" },
        { "decibels with one decimal", LabelFormat::Decibels, -12.0f, "-12.0 dB" },
        { "positive decibels", LabelFormat::Decibels, 16.0f, "16.0 dB" },
        { "just above silence rounds to -96", LabelFormat::Decibels, -95.96f, "-96.0 dB" },
        { "silence", LabelFormat::Decibels, -96.0f, "-\xe2\x88\x9e dB" },
        { "below silence", LabelFormat::Decibels, -200.0f, "-\xe2\x88\x9e dB" },
        { "slow frequency with two decimals", LabelFormat::Frequency, 0.1f, "0.10 Hz" },
        { "just below 2 Hz rounds up", LabelFormat::Frequency, 1.999f, "2.00 Hz" },
        { "2 Hz is whole", LabelFormat::Frequency, 2.0f, "2 Hz" },
        { "whole hertz are truncated", LabelFormat::Frequency, 2.5f, "2 Hz" },
        { "cutoff default", LabelFormat::Frequency, 3500.0f, "3500 Hz" },
        { "percent starts with a space", LabelFormat::Percent, 0.8f, " 80 %" },
        { "percent of a reverb decay in seconds", LabelFormat::Percent, 3.0f, " 300 %" },
        { "no percent", LabelFormat::Percent, 0.0f, " 0 %" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The expected texts are UTF-8 bytes, so they are decoded as UTF-8 rather than read as
        // plain char data.
        EXPECT_EQ (Knob::valueText (c.value, c.format), juce::String (juce::CharPointer_UTF8 (c.expected)));
    }
}

TEST_F (KnobTest, TakesItsNominalSizeAndLabelAsName)
{
    // The trailing 40, 40 are the nominal width and height; with no setBounds the knob takes them
    // as its size, and the label text becomes its component name.
    Knob knob (processor, ParameterIDs::tremoloFreq, "RATE", LabelFormat::Frequency, false, 40, 40);

    EXPECT_EQ (knob.getWidth(), 40);
    EXPECT_EQ (knob.getHeight(), 40);
    EXPECT_EQ (knob.getName(), "RATE");
}

TEST_F (KnobTest, DrawsTheArcFromTheStartToThePointer)
{
    // pointerDegrees follows -130 + 260 * norm; the arcAt angles on the outer ring must show the
    // arc, the noArcAt angles must not, and 180 degrees is the gap at the bottom that the arc
    // never reaches.
    struct Case { const char* name; float norm; float pointerDegrees; std::vector<float> arcAt; std::vector<float> noArcAt; };
    const Case cases[] = {
        { "at the bottom no arc", 0.0f, -130.0f, {}, { -120.0f, -65.0f, 0.0f, 65.0f, 120.0f } },
        { "in the middle up to the top", 0.5f, 0.0f, { -120.0f, -65.0f, -10.0f }, { 10.0f, 65.0f, 120.0f } },
        { "at the top all 260 degrees", 1.0f, 130.0f, { -128.0f, -65.0f, 0.0f, 65.0f, 128.0f }, { 180.0f } },
    };

    // One knob serves every case; each render picks up the value set just before it.
    auto knob = makeEnvelopeSizedKnob();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setNormalised (ParameterIDs::masterLevel, c.norm);
        const auto image = controls::render (*knob, panelColour, probeScale);

        for (float degrees : c.arcAt)
            EXPECT_TRUE (isArc (probe (image, polar (envelopeKnobCentre, envelopeOuterRadius, degrees)))) << degrees;

        for (float degrees : c.noArcAt)
            EXPECT_FALSE (isArc (probe (image, polar (envelopeKnobCentre, envelopeOuterRadius, degrees)))) << degrees;

        // At 0.6 of the inner radius the pointer colour must show along the pointer's angle, while
        // 90 degrees further round the same radius shows bare inner disc.
        EXPECT_TRUE (controls::looksLike (probe (image, polar (envelopeKnobCentre, 0.6f * envelopeInnerRadius, c.pointerDegrees)),
                                          pointerColour));
        EXPECT_TRUE (controls::looksLike (probe (image, polar (envelopeKnobCentre, 0.6f * envelopeInnerRadius, c.pointerDegrees + 90.0f)),
                                          innerDiscColour));
    }
}

// A bipolar knob draws its arc from the top, 0 degrees, to the pointer rather than from the start
// of the travel.
TEST_F (KnobTest, BipolarArcRunsFromTheTop)
{
    auto knob = makeEnvelopeSizedKnob (true);

    // At 0.5 the pointer stands at the top, so no arc shows on either side.
    setNormalised (ParameterIDs::masterLevel, 0.5f);
    auto image = controls::render (*knob, panelColour, probeScale);
    for (float degrees : { -65.0f, -10.0f, 10.0f, 65.0f })
        EXPECT_FALSE (isArc (probe (image, polar (envelopeKnobCentre, envelopeOuterRadius, degrees)))) << degrees;

    // 0.25 puts the pointer at -65 degrees; the arc covers -65 to 0, so -60, -30 and -5 show it,
    // while -75, -120 and the right-hand 30 do not.
    setNormalised (ParameterIDs::masterLevel, 0.25f);
    image = controls::render (*knob, panelColour, probeScale);
    for (float degrees : { -60.0f, -30.0f, -5.0f })
        EXPECT_TRUE (isArc (probe (image, polar (envelopeKnobCentre, envelopeOuterRadius, degrees)))) << degrees;
    for (float degrees : { -75.0f, -120.0f, 30.0f })
        EXPECT_FALSE (isArc (probe (image, polar (envelopeKnobCentre, envelopeOuterRadius, degrees)))) << degrees;
}

// The disc centre is the bounds centre moved by the knob offset, and the inner radius is 0.35 of
// the smaller nominal side: 40 x 90 gives 14, and the raised cutoff knob in 85 x 100 bounds
// centres at (42.5, 50 - 10).
TEST_F (KnobTest, DiscsFollowTheNominalSizeAndTheBounds)
{
    struct Case
    {
        const char* name;
        int nominalWidth, nominalHeight;
        juce::Rectangle<int> bounds;
        int knobOffsetY;
        juce::Point<float> centre;
        float innerRadius;
    };
    const Case cases[] = {
        { "envelope knob", 50, 50, { 0, 0, 50, 70 }, 0, { 25.0f, 35.0f }, 17.5f },
        { "effect knob", 40, 40, { 0, 0, 60, 60 }, 0, { 30.0f, 30.0f }, 14.0f },
        { "cutoff knob raised", 90, 90, { 0, 0, 85, 100 }, -10, { 42.5f, 40.0f }, 31.5f },
        { "narrow nominal size", 40, 90, { 0, 0, 60, 100 }, 0, { 30.0f, 50.0f }, 14.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Knob knob (processor, ParameterIDs::cutoffFreq, {}, LabelFormat::Frequency, false, c.nominalWidth, c.nominalHeight, -10);
        knob.setBounds (c.bounds);
        knob.setKnobOffsetY (c.knobOffsetY);
        // Normalised 0 leaves no arc, so the probe straight down sees only the discs and the
        // panel.
        setNormalised (ParameterIDs::cutoffFreq, 0.0f);

        const auto image = controls::render (knob, panelColour, probeScale);
        // Probes at 180 degrees, straight down, step from inner disc 1 px inside the inner edge,
        // to outer disc 1 px outside it, to panel 1.5 px beyond the outer edge.
        const float outerRadius = c.innerRadius + 2.0f;

        EXPECT_TRUE (controls::looksLike (probe (image, c.centre), innerDiscColour));
        EXPECT_TRUE (controls::looksLike (probe (image, polar (c.centre, c.innerRadius - 1.0f, 180.0f)), innerDiscColour));
        EXPECT_TRUE (controls::looksLike (probe (image, polar (c.centre, c.innerRadius + 1.0f, 180.0f)), outerDiscColour));
        EXPECT_TRUE (controls::looksLike (probe (image, polar (c.centre, outerRadius + 1.5f, 180.0f)), panelColour));
    }
}

// The label is found as the bright pixels in the top quarter of a render on black, and the centre
// of their rows must land within 2 px of the expected height.
TEST_F (KnobTest, LabelSitsAtTheTopEdge)
{
    struct Case { const char* name; int nominalHeight; juce::Rectangle<int> bounds; float expectedCentreY; };
    // Box tops: 5 px above the knob for font height 11, 3 px above for larger fonts; each box is 20 px.
    const Case cases[] = {
        { "small knob, font 11", 50, { 0, 0, 50, 70 }, 5.0f },
        { "large knob, font 18", 90, { 0, 0, 85, 100 }, 7.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Knob knob (processor, ParameterIDs::ampAttack, "ATTACK", LabelFormat::Time, false, 50, c.nominalHeight);
        knob.setBounds (c.bounds);

        const auto image = controls::render (knob, juce::Colours::black);
        // top starts below every row and bottom above every row, so a render with no bright pixel
        // leaves bottom at -1, which the assert below reports.
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight() / 4; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }

        ASSERT_GE (bottom, 0) << "no label drawn";
        // bottom is the last bright row, so bottom + 1 is the edge beneath it, and the midpoint of
        // the two edges is the text's vertical centre.
        EXPECT_NEAR ((static_cast<float> (top) + static_cast<float> (bottom) + 1.0f) * 0.5f, c.expectedCentreY, 2.0f);
    }
}

// The value box is drawn only between mouseDown and mouseUp; the probe sits on its top edge over
// the inner disc, where the disc colour shows without it and the box colour blended over the disc
// shows with it.
TEST_F (KnobTest, ShowsTheValueBoxOnlyWhileDragged)
{
    auto knob = makeEnvelopeSizedKnob();
    setNormalised (ParameterIDs::masterLevel, 1.0f);

    // The box spans y 46 to 70 of the 50 x 70 knob; its top edge crosses the inner disc.
    const juce::Point<float> boxTopOverDisc { 25.0f, 46.5f };
    const auto shaded = controls::over (innerDiscColour, valueBoxColour);

    EXPECT_TRUE (controls::looksLike (probe (controls::render (*knob, panelColour, probeScale), boxTopOverDisc), innerDiscColour));

    knob->mouseDown (controls::mouseEvent (*knob, { 25, 35 }, { 25, 35 }));
    EXPECT_TRUE (controls::looksLike (probe (controls::render (*knob, panelColour, probeScale), boxTopOverDisc), shaded));

    knob->mouseUp (controls::mouseEvent (*knob, { 25, 35 }, { 25, 35 }));
    EXPECT_TRUE (controls::looksLike (probe (controls::render (*knob, panelColour, probeScale), boxTopOverDisc), innerDiscColour));
}

// The cases fit 0.0025 per pixel of movement right or up: 10 right and 10 up is 20 px, so 0.5 +
// 0.05 = 0.55, and 100 down gives 0.5 - 0.25. The value clamps to 0 to 1 on each step and moves on
// from the clamped value, so after 0.9 + 0.25 stops at 1.0, 20 px down gives 0.95 at once.
TEST_F (KnobTest, DragMovesTheValueWithOneHostGesture)
{
    struct Step { int dx, dy; float expected; };
    struct Case { const char* name; float start; std::vector<Step> steps; };
    const Case cases[] = {
        { "right and up in one event count twice", 0.5f, { { 10, -10, 0.55f } } },
        { "straight down lowers", 0.5f, { { 0, 100, 0.25f } } },
        { "left lowers", 0.5f, { { -40, 0, 0.4f } } },
        { "up then right", 0.2f, { { 0, -20, 0.25f }, { 20, 0, 0.3f } } },
        { "beyond the top stays at 1 and reverses at once", 0.9f, { { 0, -100, 1.0f }, { 0, 20, 0.95f } } },
        { "beyond the bottom stays at 0", 0.1f, { { -400, 0, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh knob and recorder for each case keep gestures and counts from carrying over
        // between cases.
        auto knob = makeEnvelopeSizedKnob();
        setNormalised (ParameterIDs::masterLevel, c.start);

        HostRecorder host;
        processor.addListener (&host);

        const juce::Point<int> down { 25, 35 };
        auto position = down;
        knob->mouseDown (controls::mouseEvent (*knob, down, down));

        for (const auto& step : c.steps)
        {
            // Steps add up: each event carries the running position and the mouseDown point, as a
            // real drag does.
            position += juce::Point<int> (step.dx, step.dy);
            knob->mouseDrag (controls::mouseEvent (*knob, position, down));
            EXPECT_NEAR (parameter (ParameterIDs::masterLevel).getValue(), step.expected, 1.0e-5f);
            EXPECT_NEAR (host.lastValue, step.expected, 1.0e-5f);
        }

        knob->mouseUp (controls::mouseEvent (*knob, position, down));
        // The recorder is removed before it goes out of scope at the end of the loop body.
        processor.removeListener (&host);

        // However many steps a drag has, it must bring exactly one gesture begin and end, and one
        // value change per step.
        EXPECT_EQ (host.gestureBegins, 1);
        EXPECT_EQ (host.gestureEnds, 1);
        EXPECT_EQ (host.valueChanges, static_cast<int> (c.steps.size()));
    }
}

// A click without movement still opens and closes a gesture but sends no value.
TEST_F (KnobTest, PressAndReleaseWithoutMovingOnlyOpensAndClosesTheGesture)
{
    auto knob = makeEnvelopeSizedKnob();
    HostRecorder host;
    processor.addListener (&host);

    knob->mouseDown (controls::mouseEvent (*knob, { 10, 10 }, { 10, 10 }));
    knob->mouseUp (controls::mouseEvent (*knob, { 10, 10 }, { 10, 10 }));
    processor.removeListener (&host);

    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_EQ (host.valueChanges, 0);
}

// After mouseDown the parameter is set to 0.8 from elsewhere, yet 4 px right lands on 0.5 + 4 *
// 0.0025 = 0.51: the drag goes on from the value it started with, not the new one.
TEST_F (KnobTest, NextDragStepOverwritesAChangeMadeElsewhere)
{
    auto knob = makeEnvelopeSizedKnob();
    setNormalised (ParameterIDs::masterLevel, 0.5f);

    knob->mouseDown (controls::mouseEvent (*knob, { 25, 35 }, { 25, 35 }));
    setNormalised (ParameterIDs::masterLevel, 0.8f);
    knob->mouseDrag (controls::mouseEvent (*knob, { 29, 35 }, { 25, 35 }));
    knob->mouseUp (controls::mouseEvent (*knob, { 29, 35 }, { 25, 35 }));

    EXPECT_NEAR (parameter (ParameterIDs::masterLevel).getValue(), 0.51f, 1.0e-5f);
}

TEST_F (KnobTest, RepaintsOnTheMessageThreadWhenAnotherThreadChangesItsParameter)
{
    auto knob = makeEnvelopeSizedKnob();
    knob->setVisible (true);
    // The recorder counts repaint calls and notes whether each came on the message thread.
    auto* recorder = new controls::RepaintRecorder();
    // The component takes ownership of its cached image, so the raw pointer is not deleted here.
    knob->setCachedComponentImage (recorder);
    controls::dispatchPendingMessages();
    // Repaints caused by becoming visible are flushed and forgotten, so only those from the change
    // below are counted.
    recorder->count = 0;

    std::thread automation ([this] { setNormalised (ParameterIDs::masterLevel, 0.3f); });
    automation.join();
    // A change from another thread must not repaint at once; nothing has been repainted yet after
    // the join.
    EXPECT_EQ (recorder->count, 0);

    controls::dispatchPendingMessages();
    // Flushing the queue delivers the deferred repaint, which must arrive on the message thread.
    EXPECT_GE (recorder->count, 1);
    EXPECT_TRUE (recorder->allOnMessageThread);
}

// A change from another thread queues a repaint, then the knob is destroyed before the queue is
// flushed; the test passes if delivering that message and a later change leave the freed knob
// untouched.
TEST_F (KnobTest, RepaintQueuedForADestroyedKnobDoesNothing)
{
    auto knob = makeEnvelopeSizedKnob();
    std::thread automation ([this] { setNormalised (ParameterIDs::masterLevel, 0.7f); });
    automation.join();

    knob.reset();
    // Changing the parameter after destruction checks that the knob no longer reacts to it.
    setNormalised (ParameterIDs::masterLevel, 0.2f);
    controls::dispatchPendingMessages();

    SUCCEED();
}

// Writes reference images of the editor's knob layouts through saveRendering; the only assertion
// is that each image is valid.
TEST_F (KnobTest, RendersLikeTheEditorsKnobs)
{
    struct Case { const char* file; const char* id; const char* label; LabelFormat format; int size; juce::Rectangle<int> bounds; float norm; bool dragging; };
    const Case cases[] = {
        { "knob-attack-at-0", ParameterIDs::ampAttack, "ATTACK", LabelFormat::Time, 50, { 0, 0, 50, 70 }, 0.0f, false },
        { "knob-sustain-at-half", ParameterIDs::ampSustain, "SUSTAIN", LabelFormat::Decibels, 50, { 0, 0, 50, 70 }, 0.5f, false },
        { "knob-release-at-1", ParameterIDs::ampRelease, "RELEASE", LabelFormat::Time, 50, { 0, 0, 50, 70 }, 1.0f, false },
        { "knob-decay-dragged", ParameterIDs::ampDecay, "DECAY", LabelFormat::Time, 50, { 0, 0, 50, 70 }, 0.35f, true },
        { "knob-chorus-mix-dragged", ParameterIDs::chorusMix, "MIX", LabelFormat::Percent, 40, { 0, 0, 60, 60 }, 0.5f, true },
        { "knob-tremolo-rate", ParameterIDs::tremoloFreq, "RATE", LabelFormat::Frequency, 40, { 0, 0, 50, 60 }, 0.7f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        Knob knob (processor, c.id, c.label, c.format, false, c.size, c.size);
        knob.setBounds (c.bounds);
        setNormalised (c.id, c.norm);
        // Dragging cases press the knob so the value box is drawn, and release it after the render
        // so each gesture ends before the next case.
        if (c.dragging)
            knob.mouseDown (controls::mouseEvent (knob, { 0, 0 }, { 0, 0 }));

        const auto image = controls::render (knob, panelColour, 4.0f);
        saveRendering (image, c.file);
        EXPECT_TRUE (image.isValid());

        if (c.dragging)
            knob.mouseUp (controls::mouseEvent (knob, { 0, 0 }, { 0, 0 }));
    }

    // The cutoff knob is raised by 10 px in 85 x 100 bounds, as in the disc test, and drawn while
    // pressed.
    Knob cutoff (processor, ParameterIDs::cutoffFreq, {}, LabelFormat::Frequency, false, 90, 90, -10);
    cutoff.setBounds (0, 0, 85, 100);
    cutoff.setKnobOffsetY (-10);
    setNormalised (ParameterIDs::cutoffFreq, 0.78f);
    cutoff.mouseDown (controls::mouseEvent (cutoff, { 0, 0 }, { 0, 0 }));
    saveRendering (controls::render (cutoff, panelColour, 4.0f), "knob-cutoff-dragged");
    cutoff.mouseUp (controls::mouseEvent (cutoff, { 0, 0 }, { 0, 0 }));
}
