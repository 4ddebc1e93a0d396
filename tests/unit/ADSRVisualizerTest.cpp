/*
 * Tests the envelope display by setting the amp envelope parameters on a real processor, rendering
 * the component at four times its size over the panel colour and probing single pixels. The probes
 * sit at the midpoints between the expected corners of the curve, inside the translucent area
 * beneath it and in the margins. The repaint tests swap a RepaintRecorder in as the component's
 * cached image, so that they can count repaint requests and check which thread makes them. SetUp
 * starts the JUCE environment first; TearDown dispatches whatever is still queued, so no posted
 * update outlives the test.
 */
#include "editor/ADSRVisualizer.h"
#include "ControlTestSupport.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    const juce::Colour panelColour { 0xff2d3a5c };
    // Alpha 0x1a makes the fill translucent, so the pixels under the curve are expected as this
    // colour blended over the panel, through controls::over.
    const juce::Colour areaColour { 0x1aff823f };
    const juce::Colour curveColour { 0xffff823f };

    // Must equal the scale passed to controls::render, because probe maps editor coordinates to
    // image pixels with it: (36, 50) becomes pixel (144, 200).
    constexpr float probeScale = 4.0f;

    juce::Colour probe (const juce::Image& image, juce::Point<float> point)
    {
        // The cast truncates, so a point such as (12.03, 10) lands on pixel (48, 40).
        return image.getPixelAt (static_cast<int> (point.x * probeScale), static_cast<int> (point.y * probeScale));
    }

    struct Envelope { float attack, decay, sustain, release; };

    class ADSRVisualizerTest : public testing::Test
    {
    protected:
        void SetUp() override { juceEnvironment(); }

        void TearDown() override { controls::dispatchPendingMessages(); }

        // Takes the value in the parameter's own units (seconds, dB), maps it to 0..1 through the
        // parameter's range and notifies, so listeners such as the display hear of the change.
        void setValue (const char* id, float value)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // Four separate notifications, one per parameter, in attack, decay, sustain, release
        // order.
        void setEnvelope (const Envelope& envelope)
        {
            setValue (ParameterIDs::ampAttack, envelope.attack);
            setValue (ParameterIDs::ampDecay, envelope.decay);
            setValue (ParameterIDs::ampSustain, envelope.sustain);
            setValue (ParameterIDs::ampRelease, envelope.release);
        }

        std::unique_ptr<ADSRVisualizer> makeDisplay()
        {
            auto display = std::make_unique<ADSRVisualizer> (processor);
            // These bounds are the editor's; every expected coordinate in the tests depends on
            // them.
            display->setBounds (30, 105, 182, 85);
            return display;
        }

        VelorineAudioProcessor processor;
    };
}

// Sustain maps linearly over 60 dB of the 65 px height: -12 dB gives 10 + 65 × 12 / 60 = 23, and
// -30 dB gives 42.5. A 0.5 s attack ends at 10 + 0.5 / 10 × 40.5 ≈ 12.03. Thirty seconds draws no
// wider than ten, as the third case shows.
TEST_F (ADSRVisualizerTest, DrawsTheEnvelopeThroughItsCornerPoints)
{
    // In the editor's 182 x 85 bounds a segment is 40.5 px wide, the top line y 10, the bottom line y 75.
    struct Case
    {
        const char* name;
        Envelope envelope;
        std::vector<juce::Point<float>> curve;
        juce::Point<float> underTheCurve;
    };
    const Case cases[] = {
        { "defaults", { 0.5f, 1.0f, -12.0f, 0.1f },
          { { 10.0f, 75.0f }, { 12.03f, 10.0f }, { 16.11f, 23.0f }, { 56.6f, 23.0f }, { 57.75f, 75.0f } },
          { 36.0f, 50.0f } },
        { "release spans the width left after the sustain", { 0.5f, 1.0f, -12.0f, 5.0f },
          { { 10.0f, 75.0f }, { 12.03f, 10.0f }, { 16.08f, 23.0f }, { 56.58f, 23.0f }, { 114.29f, 75.0f } },
          { 80.0f, 60.0f } },
        { "long times at full sustain", { 30.0f, 30.0f, 0.0f, 60.0f },
          { { 10.0f, 75.0f }, { 50.5f, 10.0f }, { 91.0f, 10.0f }, { 131.5f, 10.0f }, { 172.0f, 75.0f } },
          { 90.0f, 50.0f } },
        { "ten seconds fill a segment", { 10.0f, 10.0f, -30.0f, 10.0f },
          { { 10.0f, 75.0f }, { 50.5f, 10.0f }, { 91.0f, 42.5f }, { 131.5f, 42.5f }, { 172.0f, 75.0f } },
          { 100.0f, 60.0f } },
    };

    // One display is reused across the cases and rendered again after each envelope change.
    auto display = makeDisplay();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setEnvelope (c.envelope);
        const auto image = controls::render (*display, panelColour, probeScale);

        // Each pair of neighbouring corners gives one segment, so five corners yield four probes.
        for (size_t i = 0; i + 1 < c.curve.size(); ++i)
        {
            // The midpoint of a straight segment lies on the drawn line; for the defaults, the
            // first probe is (11.015, 42.5).
            const auto middle = (c.curve[i] + c.curve[i + 1]) * 0.5f;
            // Tolerance 40 allows for antialiasing at the line's edges.
            EXPECT_TRUE (controls::looksLike (probe (image, middle), curveColour, 40))
                << "segment " << i << " at " << middle.toString();
        }

        EXPECT_TRUE (controls::looksLike (probe (image, c.underTheCurve), controls::over (panelColour, areaColour), 6));
        // Tolerance 0: nothing may be drawn in the 10 px right margin (x 172 to 182) or below the
        // bottom line.
        EXPECT_TRUE (controls::looksLike (probe (image, { 177.0f, 40.0f }), panelColour, 0)) << "right margin";
        EXPECT_TRUE (controls::looksLike (probe (image, { 90.0f, 80.0f }), panelColour, 0)) << "bottom margin";
    }
}

// At -60 dB the sustain sits on the bottom line, so the plateau from x 91 to 131.5 encloses no
// area: (111, 60) stays bare panel, while (111, 75) lies on the drawn line itself.
TEST_F (ADSRVisualizerTest, SilentSustainLeavesOnlyTheAttackAndDecayArea)
{
    setEnvelope ({ 10.0f, 10.0f, -60.0f, 10.0f });
    auto display = makeDisplay();
    const auto image = controls::render (*display, panelColour, probeScale);

    EXPECT_TRUE (controls::looksLike (probe (image, { 50.5f, 50.0f }), controls::over (panelColour, areaColour), 6));
    EXPECT_TRUE (controls::looksLike (probe (image, { 111.0f, 60.0f }), panelColour, 0));
    EXPECT_TRUE (controls::looksLike (probe (image, { 111.0f, 75.0f }), curveColour, 40)) << "plateau on the bottom line";
}

// 0.01 s covers about 0.04 px, so the attack is drawn as a near-vertical line at x 10 and must
// still be visible.
TEST_F (ADSRVisualizerTest, ShortestTimesStillDraw)
{
    setEnvelope ({ 0.01f, 0.01f, -6.0f, 0.01f });
    auto display = makeDisplay();
    const auto image = controls::render (*display, panelColour, probeScale);

    EXPECT_TRUE (controls::looksLike (probe (image, { 10.0f, 40.0f }), curveColour, 40)) << "near-vertical attack";
    EXPECT_TRUE (controls::looksLike (probe (image, { 30.0f, 34.0f }), controls::over (panelColour, areaColour), 6));
}

// A parameter changed on another thread must not repaint there. Nothing is recorded before the
// message queue runs; afterwards exactly one repaint is recorded, made on the message thread.
TEST_F (ADSRVisualizerTest, RedrawsOnTheMessageThreadWhenAnotherThreadChangesTheEnvelope)
{
    auto display = makeDisplay();
    display->setVisible (true);
    auto* recorder = new controls::RepaintRecorder();
    // The component takes ownership of the recorder, so it is not deleted here.
    display->setCachedComponentImage (recorder);
    controls::dispatchPendingMessages();
    // Clears the repaints caused by becoming visible, so that only the parameter change is
    // counted.
    recorder->count = 0;

    std::thread automation ([this] { setValue (ParameterIDs::ampSustain, -30.0f); });
    automation.join();
    EXPECT_EQ (recorder->count, 0);

    controls::dispatchPendingMessages();
    EXPECT_EQ (recorder->count, 1);
    EXPECT_TRUE (recorder->allOnMessageThread);

    const auto image = controls::render (*display, panelColour, probeScale);
    // Sustain -30 dB lies half-way up: y = 42.5 along the plateau from x 16.1 to 56.6.
    EXPECT_TRUE (controls::looksLike (probe (image, { 36.0f, 42.5f }), curveColour, 40));
}

// A change to a parameter outside the envelope must leave the recorder at zero, even after the
// queue is dispatched.
TEST_F (ADSRVisualizerTest, IgnoresParametersOtherThanTheEnvelope)
{
    auto display = makeDisplay();
    display->setVisible (true);
    auto* recorder = new controls::RepaintRecorder();
    display->setCachedComponentImage (recorder);
    controls::dispatchPendingMessages();
    recorder->count = 0;

    processor.parameters.getParameter (ParameterIDs::cutoffFreq)->setValueNotifyingHost (0.1f);
    controls::dispatchPendingMessages();

    EXPECT_EQ (recorder->count, 0);
}

// The first change, made on another thread, queues an update for a display that is then destroyed
// before the queue runs. The test passes if dispatching that update and the later change touches
// nothing.
TEST_F (ADSRVisualizerTest, RepaintQueuedForADestroyedDisplayDoesNothing)
{
    auto display = makeDisplay();
    std::thread automation ([this] { setValue (ParameterIDs::ampAttack, 2.0f); });
    automation.join();

    display.reset();
    setValue (ParameterIDs::ampDecay, 2.0f);
    controls::dispatchPendingMessages();

    SUCCEED();
}

// Renders three typical envelopes and hands each image to saveRendering under the case's name for
// inspection; the only assertion is that the image exists.
TEST_F (ADSRVisualizerTest, RendersOverTheEnvelopePanel)
{
    struct Case { const char* file; Envelope envelope; };
    const Case cases[] = {
        { "envelope-defaults", { 0.5f, 1.0f, -12.0f, 0.1f } },
        { "envelope-pad", { 4.0f, 6.0f, -3.0f, 20.0f } },
        { "envelope-pluck", { 0.01f, 0.8f, -60.0f, 0.3f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        setEnvelope (c.envelope);
        auto display = makeDisplay();
        const auto image = controls::render (*display, panelColour, 4.0f);
        saveRendering (image, c.file);
        EXPECT_TRUE (image.isValid());
    }
}
