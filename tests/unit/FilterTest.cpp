/*
 * Tests the filter stage by driving it with sines, noise and silence. Its output is compared with
 * closed-form magnitudes of analogue prototypes and with the framework's own IIR filter and
 * coefficient factories. The fixture's settle prepares the stage, sets type, cutoff and resonance,
 * and runs 50 ms of silence so that cutoff and resonance glides finish before anything is
 * measured. measuredMagnitudeDb then filters a sine and correlates its tail against sine and
 * cosine. Other tests cover the 20 ms linear glide, clamping, setters before preparation, bypass,
 * extra channels, a drop in sample rate and heap use while processing.
 */
#include "engine/VelorineFilter.h"
#include "AllocationCounter.h"
#include "EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using namespace effects;

    constexpr double pi = juce::MathConstants<double>::pi;

    // The bilinear designs are their analogue prototypes at the prewarped frequency ratio, so the
    // expected magnitudes follow from the ratio alone.
    double expectedMagnitudeDb (int type, double frequency, double cutoff, double q, double sampleRate)
    {
        // Ratio of probe to cutoff after prewarping; at the cutoff w is 1, the denominator shrinks
        // to 1 / q², and the low-pass value becomes 20·log10(q), about -3 dB for q = 0.707.
        const auto w = std::tan (pi * frequency / sampleRate) / std::tan (pi * cutoff / sampleRate);
        // Squared magnitude of the second-order denominator 1 - w² + j·w/q.
        const auto denominator = std::pow (1.0 - w * w, 2.0) + std::pow (w / q, 2.0);
        // Squared numerators: 1 for low-pass, w⁴ for high-pass, (w/q)² for band-pass, and (1 -
        // w²)² for any other type, which the cases use for the notch.
        const auto numerator = type == VelorineFilter::lowPass  ? 1.0
                             : type == VelorineFilter::highPass ? std::pow (w, 4.0)
                             : type == VelorineFilter::bandPass ? std::pow (w / q, 2.0)
                                                                : std::pow (1.0 - w * w, 2.0);
        // The ratio is of squared magnitudes, hence 10·log10 rather than 20·log10.
        return 10.0 * std::log10 (numerator / denominator);
    }

    class Filter : public testing::Test
    {
    protected:
        // Prepares and lets every glide run out on silence, so the filter's state is empty again.
        void settle (double sampleRate, int type, float cutoff, float resonance, int channels = 2)
        {
            filter.prepare (specFor (sampleRate, channels));
            filter.setType (type);
            filter.setCutoffFrequency (cutoff);
            filter.setResonance (resonance);
            runSilence (sampleRate, channels);
        }

        void runSilence (double sampleRate, int channels = 2)
        {
            // 0.05 s of silence is 2400 samples at 48 kHz and 2205 at 44.1 kHz, longer than the
            // 960- or 882-sample glides.
            juce::AudioBuffer<float> silence (channels, (int) (sampleRate * 0.05));
            silence.clear();
            filter.process (silence);
        }

        // Amplitude of the filtered sine at its own frequency, over whole periods after settling.
        double measuredMagnitudeDb (double frequency, double sampleRate)
        {
            // 9600 samples let the transient decay, and 4800 samples at 48 kHz hold whole periods
            // of every probe used (1000 Hz gives 100 periods of 48 samples), so the correlation
            // has no leakage.
            constexpr int settling = 9600;
            constexpr int measured = 4800;
            juce::AudioBuffer<float> buffer (1, settling + measured);

            // The phase comes from the absolute index, so the reference sine and cosine below stay
            // in step with the probe in the measured window.
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (0, i, (float) std::sin (2.0 * pi * frequency * i / sampleRate));

            filter.process (buffer);

            double re = 0.0, im = 0.0;

            for (int i = settling; i < buffer.getNumSamples(); ++i)
            {
                // For output A·sin(ωi + φ) over whole periods these sums reach A·N/2·cos φ and
                // A·N/2·sin φ, so 2·hypot/N recovers A whatever the phase shift.
                re += buffer.getSample (0, i) * std::sin (2.0 * pi * frequency * i / sampleRate);
                im += buffer.getSample (0, i) * std::cos (2.0 * pi * frequency * i / sampleRate);
            }

            // An amplitude of 0.5 comes out as about -6.02 dB.
            return 20.0 * std::log10 (2.0 * std::hypot (re, im) / measured);
        }

        VelorineFilter filter;
    };
}

TEST_F (Filter, EachTypeShapesTheSpectrumAsItsDesign)
{
    struct Case { const char* name; int type; float resonance; double frequency; };

    const Case cases[] = {
        { "low-pass, an octave below",  VelorineFilter::lowPass,  0.707f, 500.0 },
        { "low-pass, at the cutoff",    VelorineFilter::lowPass,  0.707f, 1000.0 },
        { "low-pass, three octaves up", VelorineFilter::lowPass,  0.707f, 8000.0 },
        { "low-pass, resonant peak",    VelorineFilter::lowPass,  4.0f,   1000.0 },
        { "high-pass, an octave below", VelorineFilter::highPass, 0.707f, 500.0 },
        { "high-pass, at the cutoff",   VelorineFilter::highPass, 0.707f, 1000.0 },
        { "high-pass, three octaves up",VelorineFilter::highPass, 0.707f, 8000.0 },
        { "band-pass, at the centre",   VelorineFilter::bandPass, 2.0f,   1000.0 },
        { "band-pass, an octave below", VelorineFilter::bandPass, 2.0f,   500.0 },
        { "band-pass, an octave up",    VelorineFilter::bandPass, 2.0f,   2000.0 },
        { "notch, an octave below",     VelorineFilter::notch,    2.0f,   500.0 },
        { "notch, an octave up",        VelorineFilter::notch,    2.0f,   2000.0 },
    };

    constexpr double sampleRate = 48000.0;
    constexpr float cutoff = 1000.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // One channel, because the measurement buffer is mono.
        settle (sampleRate, c.type, cutoff, c.resonance, 1);

        EXPECT_NEAR (measuredMagnitudeDb (c.frequency, sampleRate),
                     expectedMagnitudeDb (c.type, c.frequency, cutoff, filter.getResonance(), sampleRate),
                     0.02);
    }
}

TEST_F (Filter, AnchorsOfTheResponses)
{
    // The notch has no lower bound, so a silent output at -infinity dB still passes.
    constexpr auto noFloor = std::numeric_limits<double>::infinity();
    struct Case { const char* name; int type; float resonance; double frequency; double minDb; double maxDb; };

    const Case cases[] = {
        { "low-pass passes the bass",          VelorineFilter::lowPass,  0.707f, 100.0,  -0.01, 0.01 },
        { "low-pass is 3 dB down at cutoff",   VelorineFilter::lowPass,  0.707f, 1000.0, -3.1,  -2.9 },
        { "high-pass passes the treble",       VelorineFilter::highPass, 0.707f, 16000.0, -0.01, 0.01 },
        { "band-pass is flat at its centre",   VelorineFilter::bandPass, 2.0f,   1000.0, -0.01, 0.01 },
        { "notch removes its centre",          VelorineFilter::notch,    2.0f,   1000.0, -noFloor, -60.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settle (48000.0, c.type, 1000.0f, c.resonance, 1);

        const auto db = measuredMagnitudeDb (c.frequency, 48000.0);
        EXPECT_GE (db, c.minDb);
        EXPECT_LE (db, c.maxDb);
    }
}

TEST_F (Filter, StartsFromItsDefaultCutoff)
{
    filter.prepare (specFor (44100.0));

    // These are the values a stage starts from before any setter.
    EXPECT_FLOAT_EQ (filter.getCutoff(), 3500.0f);
    EXPECT_FLOAT_EQ (filter.getResonance(), 0.707f);

    const auto expected = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (44100.0, 3500.0f, 0.707f);
    const auto* actual = filter.getCoefficients().getRawCoefficients();
    // The stage's stored form holds five values, so the factory's fourth entry is left out of the
    // comparison.
    const float normalised[] = { expected[0], expected[1], expected[2], expected[4], expected[5] };

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (actual[i], normalised[i]) << "coefficient " << i;
}

TEST_F (Filter, GlidesLinearlyToANewCutoffOver20Milliseconds)
{
    settle (44100.0, VelorineFilter::lowPass, 1000.0f, 0.707f);
    ASSERT_FLOAT_EQ (filter.getCutoff(), 1000.0f);

    filter.setCutoffFrequency (2000.0f);

    // 20 ms at 44.1 kHz is 882 samples, one cutoff step per sample of 1000 / 882 ≈ 1.134 Hz.
    constexpr int glideSteps = 882;
    // One-sample frames let the test read the cutoff and coefficients after every single step.
    juce::AudioBuffer<float> frame (2, 1);

    for (int step = 1; step <= glideSteps; ++step)
    {
        frame.clear();
        filter.process (frame);
        ASSERT_NEAR (filter.getCutoff(), 1000.0f + step * 1000.0f / glideSteps, 0.01f) << "step " << step;

        // The same values as the framework's own coefficient factory for this cutoff.
        const auto reference = juce::dsp::IIR::Coefficients<float>::makeLowPass (44100.0, filter.getCutoff(), 0.707f);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ (filter.getCoefficients().getRawCoefficients()[i], reference->getRawCoefficients()[i]);
    }

    EXPECT_EQ (filter.getCutoff(), 2000.0f);

    filter.process (frame);
    // Once the target is reached, further blocks leave the cutoff exactly at 2000 Hz.
    EXPECT_EQ (filter.getCutoff(), 2000.0f);
}

TEST_F (Filter, GlideSoundsLikeTheFrameworkFilterFollowingTheSameCutoffs)
{
    constexpr double sampleRate = 44100.0;
    settle (sampleRate, VelorineFilter::bandPass, 1000.0f, 1.5f, 1);

    // A glide that ends after 100 samples of the second block.
    juce::AudioBuffer<float> firstBlock = noise (1, 782, 3);
    // The two blocks use different seeds so that the second block is not a repeat of the first.
    juce::AudioBuffer<float> secondBlock = noise (1, 512, 4);

    filter.setCutoffFrequency (3000.0f);
    // Copies taken before processing; the reference filter runs on these.
    auto expectedFirst = firstBlock;
    auto expectedSecond = secondBlock;
    filter.process (firstBlock);
    filter.process (secondBlock);

    juce::SmoothedValue<float> cutoff;
    // The same 882-sample ramp the stage uses at this rate.
    cutoff.reset ((int) (0.02 * sampleRate));
    cutoff.setCurrentAndTargetValue (1000.0f);
    cutoff.setTargetValue (3000.0f);

    // The reference filter shares this coefficient object, so assigning through *coefficients
    // changes its response on the next sample without clearing its state.
    auto coefficients = juce::dsp::IIR::Coefficients<float>::makeBandPass (sampleRate, 1000.0f, 1.5f);
    juce::dsp::IIR::Filter<float> reference (coefficients);
    reference.reset();

    for (auto* block : { &expectedFirst, &expectedSecond })
        for (int i = 0; i < block->getNumSamples(); ++i)
        {
            // New coefficients only while the ramp runs, computed before each sample; after 882
            // samples they stay at 3000 Hz.
            if (cutoff.isSmoothing())
                *coefficients = *juce::dsp::IIR::Coefficients<float>::makeBandPass (sampleRate, cutoff.getNextValue(), 1.5f);

            block->setSample (0, i, reference.processSample (block->getSample (0, i)));
        }

    // Bitwise equality, so the stage must update coefficients per sample in the same order as this
    // loop, across the block boundary.
    EXPECT_TRUE (sameSamples (firstBlock, expectedFirst, 0));
    EXPECT_TRUE (sameSamples (secondBlock, expectedSecond, 0));
    EXPECT_EQ (filter.getCutoff(), 3000.0f);
}

TEST_F (Filter, ResonanceGlidesFromItsStartingValueAtTheFirstPreparation)
{
    // Not settled, so resonance glides from the default 0.707.
    filter.prepare (specFor (48000.0));
    filter.setResonance (1.2f);

    juce::AudioBuffer<float> block (2, 480);
    block.clear();
    filter.process (block);
    // 480 samples is half the 960-sample glide at 48 kHz: 0.707 + 0.493 × 0.5 ≈ 0.9535.
    EXPECT_NEAR (filter.getResonance(), 0.707f + (1.2f - 0.707f) * 0.5f, 1.0e-4f);

    filter.process (block);
    EXPECT_EQ (filter.getResonance(), 1.2f);
}

TEST_F (Filter, ClampsCutoffAndResonanceToTheirLimits)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    struct Case { const char* name; double sampleRate; float cutoff; float resonance; float expectedCutoff; float expectedResonance; };

    // The upper cutoff limit is 0.45 of the sample rate (19845 Hz at 44.1 kHz, 21600 Hz at 48
    // kHz); resonance stays within 0.1..20, and NaN or infinity of either sign gives the lower
    // limits.
    const Case cases[] = {
        { "below the range",                     44100.0, 10.0f,      0.05f,     20.0f,    0.1f },
        { "above the range at 44.1 kHz",         44100.0, 30000.0f,   25.0f,     19845.0f, 20.0f },
        { "above the range at 48 kHz",           48000.0, 30000.0f,   25.0f,     21600.0f, 20.0f },
        { "not a number",                        48000.0, nan,        nan,       20.0f,    0.1f },
        { "infinite",                            48000.0, infinity,   infinity,  20.0f,    0.1f },
        { "negative infinity",                   48000.0, -infinity,  -infinity, 20.0f,    0.1f },
        { "within the range",                    48000.0, 440.0f,     7.0f,      440.0f,   7.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelorineFilter fresh;
        fresh.prepare (specFor (c.sampleRate));
        fresh.setCutoffFrequency (c.cutoff);
        fresh.setResonance (c.resonance);

        juce::AudioBuffer<float> silence (2, 4096);
        silence.clear();
        // 4096 samples outlast the glide at either rate, so the final values are read.
        fresh.process (silence);

        EXPECT_EQ (fresh.getCutoff(), c.expectedCutoff);
        EXPECT_EQ (fresh.getResonance(), c.expectedResonance);
    }
}

TEST_F (Filter, SettersBeforeTheFirstPreparationLeaveTheResponseAlone)
{
    const auto before = filter.getCoefficients().coefficients;

    filter.setCutoffFrequency (800.0f);
    filter.setResonance (3.0f);

    EXPECT_EQ (filter.getCutoff(), 3500.0f);
    EXPECT_EQ (filter.getResonance(), 0.707f);
    // Setters before prepare leave the coefficients untouched as well as the reported values.
    EXPECT_EQ (filter.getCoefficients().coefficients, before);
}

TEST_F (Filter, DisabledStagePassesTheBufferAndHoldsItsGlide)
{
    settle (44100.0, VelorineFilter::lowPass, 1000.0f, 0.707f);
    filter.setCutoffFrequency (2000.0f);
    filter.setEnabled (false);

    auto buffer = noise (2, 512);
    const auto original = buffer;
    filter.process (buffer);

    EXPECT_TRUE (sameSamples (buffer, original, 0));
    EXPECT_TRUE (sameSamples (buffer, original, 1));
    // The pending glide to 2000 Hz did not advance while the stage was disabled.
    EXPECT_EQ (filter.getCutoff(), 1000.0f);
}

TEST_F (Filter, UnpreparedStageOrUnpreparedChannelsPassUnchanged)
{
    auto buffer = noise (2, 256);
    const auto original = buffer;
    filter.process (buffer);
    EXPECT_TRUE (sameSamples (buffer, original, 0));
    EXPECT_TRUE (sameSamples (buffer, original, 1));

    // Prepared for one channel, so channels beyond it pass through while channel 0 is filtered.
    settle (44100.0, VelorineFilter::lowPass, 500.0f, 0.707f, 1);
    auto wider = noise (3, 256);
    const auto widerOriginal = wider;
    filter.process (wider);

    EXPECT_FALSE (sameSamples (wider, widerOriginal, 0));
    EXPECT_TRUE (sameSamples (wider, widerOriginal, 1));
    EXPECT_TRUE (sameSamples (wider, widerOriginal, 2));
}

TEST_F (Filter, CutoffFromAHigherRateStaysStableAfterTheRateDrops)
{
    // 40 kHz is within the 0.45 limit at 96 kHz (43200 Hz).
    settle (96000.0, VelorineFilter::lowPass, 40000.0f, 1.2f);
    ASSERT_EQ (filter.getCutoff(), 40000.0f);

    filter.prepare (specFor (44100.0));
    filter.setCutoffFrequency (30000.0f);
    filter.setResonance (1.2f);

    // The new target is clamped to the lower rate's limit and reported before any block is
    // processed.
    EXPECT_EQ (filter.getCutoff(), 19845.0f);

    auto buffer = noise (2, 4096);
    filter.process (buffer);
    // With noise in -1..1, a peak below 4 shows that the filter does not run away at the lower
    // rate.
    EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 4.0f);
}

TEST_F (Filter, RunsWithoutTouchingTheHeap)
{
    filter.prepare (specFor (48000.0));
    auto buffer = noise (2, 512);

    // Only the setters and process calls below are counted.
    ScopedAllocationCounter allocations;

    for (int type : { VelorineFilter::highPass, VelorineFilter::bandPass, VelorineFilter::notch, VelorineFilter::lowPass })
    {
        filter.setType (type);
        // Cutoff and resonance derive from the type, so each pass changes all three and forces new
        // coefficients.
        filter.setCutoffFrequency (type * 1000.0f + 500.0f);
        filter.setResonance (type + 0.5f);

        for (int block = 0; block < 4; ++block)
            filter.process (buffer);
    }

    EXPECT_EQ (allocations.getCount(), 0);
}
