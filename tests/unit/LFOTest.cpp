/*
 * Checks the LFO's phase handling through its public fields: frequency clamped to a 0.005 Hz
 * floor, an increment of 2 pi times frequency over the sample rate with 44100 as default, a sample
 * taken before the phase advances, wrapping into 0 to 2 pi, and a quadrature output a quarter turn
 * ahead.
 */
#include "engine/LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Zero, negative and NaN requests all fall to 0.005 Hz, while anything above the floor is kept.
TEST (LFO, RatesAtOrBelowTheFloorRunAtTheLowestRate)
{
    struct Case { const char* name; float requested; float expected; };
    const Case cases[] = {
        { "zero", 0.0f, 0.005f },
        { "negative", -3.0f, 0.005f },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), 0.005f },
        { "exactly the floor", 0.005f, 0.005f },
        { "just above the floor", 0.006f, 0.006f },
        { "tremolo rate", 5.0f, 5.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LFO lfo;
        lfo.setFrequency (c.requested);

        EXPECT_EQ (lfo.frequency, c.expected);
        EXPECT_EQ (lfo.phaseIncrement, c.expected * 6.2831855f / 44100.0f);
    }
}

// 0.005 Hz is 200 s per cycle; at 100 Hz sampling, 5000 samples are 50 s, a quarter cycle, so the
// phase reaches pi / 2.
TEST (LFO, LowestRateTakesTwoHundredSecondsPerCycle)
{
    LFO lfo;
    lfo.setSampleRate (100.0);
    lfo.setFrequency (0.0f);

    for (int i = 0; i < 100 * 50; ++i)
        lfo.getNextSample();

    // A quarter of the way round after 50 seconds.
    EXPECT_NEAR (lfo.phase, LFO::halfPi, 1.0e-3f);
}

TEST (LFO, WithoutARateItStaysAtZero)
{
    LFO lfo;

    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (lfo.getNextSample(), 0.0f);

    EXPECT_EQ (lfo.phase, 0.0f);
}

TEST (LFO, StartsFromZeroAfterReset)
{
    LFO lfo;
    lfo.setFrequency (3.0f);

    for (int i = 0; i < 123; ++i)
        lfo.getNextSample();

    lfo.reset();

    // getNextSample returns the sine of the phase before advancing it, so the first sample after
    // reset is sin 0 and the phase is then one increment.
    EXPECT_EQ (lfo.getNextSample(), 0.0f);
    EXPECT_EQ (lfo.phase, lfo.phaseIncrement);
}

TEST (LFO, QuadratureWrapsAndLeavesThePhaseAlone)
{
    LFO lfo;
    lfo.phase = 5.0f;

    // 5 + pi / 2 is about 6.5708, past 2 pi, so one period is taken off, leaving about 0.2876,
    // whose sine is about 0.2837.
    EXPECT_FLOAT_EQ (lfo.getQuadratureSample(), std::sin (5.0f + 1.5707964f - 6.2831855f));
    EXPECT_NEAR (lfo.getQuadratureSample(), 0.2837f, 1.0e-4f);
    EXPECT_EQ (lfo.phase, 5.0f);
}

TEST (LFO, QuadratureFollowsTheAdvancedPhase)
{
    LFO lfo;
    lfo.setFrequency (1.0f);

    const float first = lfo.getNextSample();
    const float quadrature = lfo.getQuadratureSample();

    EXPECT_EQ (first, 0.0f);
    EXPECT_FLOAT_EQ (quadrature, std::sin (lfo.phaseIncrement + LFO::halfPi));
}

TEST (LFO, PhaseReachingExactlyTwoPiWrapsToZero)
{
    LFO lfo;
    lfo.phaseIncrement = 1.0f;
    lfo.phase = LFO::twoPi - 1.0f;

    lfo.getNextSample();

    // The wrap includes equality, so a phase landing on exactly 2 pi becomes 0.
    EXPECT_EQ (lfo.phase, 0.0f);
}

TEST (LFO, PhaseStaysInRangeEvenForAnIncrementOfSeveralPeriods)
{
    LFO lfo;
    // 37 Hz at 10 Hz sampling adds 3.7 cycles per sample, so the wrap must remove several periods
    // at once.
    lfo.setSampleRate (10.0);
    lfo.setFrequency (37.0f);

    for (int i = 0; i < 100; ++i)
    {
        lfo.getNextSample();
        ASSERT_GE (lfo.phase, 0.0f);
        ASSERT_LT (lfo.phase, LFO::twoPi);
    }
}

TEST (LFO, NewSampleRateWaitsForTheNextRate)
{
    LFO lfo;
    lfo.setFrequency (2.0f);
    const float increment = lfo.phaseIncrement;

    // setSampleRate only stores the rate; the increment changes on the next setFrequency.
    lfo.setSampleRate (96000.0);
    EXPECT_EQ (lfo.phaseIncrement, increment);

    lfo.setFrequency (2.0f);
    EXPECT_EQ (lfo.phaseIncrement, 2.0f * 6.2831855f / 96000.0f);
}
