/*
 * Tests VelorineChorus and its Smoother. Most tests feed a ramp in which sample i holds i, so the
 * output tells how far behind the input the delay line read: with the mix fully wet, delay = i -
 * output. processInBlocks splits a buffer into in-place views to imitate a host's block sizes.
 * measureSweep converts one LFO period of output into delay times per channel. The tests cover the
 * range of the sweep, the quarter-period offset between channels, the 50 ms glide of the wet
 * share, the still state at tiny mixes, setter clamping and the order of setting and preparing.
 * They also cover channel handling, longer blocks than announced and allocation-free processing.
 */
#include "engine/VelorineChorus.h"
#include "AllocationCounter.h"
#include "EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using namespace effects;

    constexpr double sampleRate = 44100.0;
    // 0.05 × 44100 = 2205 frames.
    constexpr int glideFrames = 2205; // 50 ms at 44.1 kHz

    // Sample i holds the value i on every channel: whatever a delay line reads back tells how far
    // behind the input it read.
    juce::AudioBuffer<float> ramp (int channels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, (float) i);

        return buffer;
    }

    void processInBlocks (VelorineChorus& chorus, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The last block may be shorter: 3205 samples in 512-sample blocks end with one of
            // 133.
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            // This buffer refers to the same channel memory starting at start, without copying, so
            // the chorus writes straight into the caller's buffer.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            chorus.process (block);
        }
    }

    struct Sweep { std::vector<float> left, right; };

    // The delay, in milliseconds, that each channel read at every frame once the mix has settled
    // at 1, over one whole LFO period.
    Sweep measureSweep (float depth)
    {
        // The period is ceil(44100 / 1.5) = 29400 frames. Measuring starts at frame 4205, past the
        // glide, so the mix has settled at 1 and the delay line is full.
        constexpr float rate = 1.5f;
        const auto period = (int) std::ceil (sampleRate / rate);
        const auto start = glideFrames + 2000;

        VelorineChorus chorus;
        chorus.setDepth (depth);
        chorus.setRate (rate);
        chorus.setMix (1.0f);
        chorus.prepare (specFor (sampleRate));

        // 4205 + 29400 = 33605 samples: the settling stretch plus exactly one period.
        auto buffer = ramp (2, start + period);
        processInBlocks (chorus, buffer, 512);

        Sweep sweep;

        for (int i = start; i < buffer.getNumSamples(); ++i)
        {
            // Frames behind, turned into milliseconds: a read of i - 661.5 gives 661.5 × 1000 /
            // 44100 = 15 ms.
            sweep.left.push_back ((float) ((i - buffer.getSample (0, i)) * 1000.0 / sampleRate));
            sweep.right.push_back ((float) ((i - buffer.getSample (1, i)) * 1000.0 / sampleRate));
        }

        return sweep;
    }
}

// reset(4) spreads the move from 0 to the target over four steps of 0.25, after which the value
// stays exactly at the target.
TEST (ChorusSmoother, RampsLinearlyOverItsStepsAndThenHoldsTheTarget)
{
    VelorineChorus::Smoother smoother;
    smoother.reset (4);
    smoother.setTargetValue (1.0f);

    for (int step = 1; step <= 4; ++step)
        EXPECT_FLOAT_EQ (smoother.getNextValue(), step * 0.25f) << "step " << step;

    EXPECT_EQ (smoother.getNextValue(), 1.0f);
    EXPECT_EQ (smoother.getNextValue(), 1.0f);
}

// After one of ten steps toward 0.5 the value is 0.05. A new target less than a millionth away is
// ignored, so the next step still moves toward 0.5 and gives 0.1. A smoother never given a step
// count jumps straight to its target.
TEST (ChorusSmoother, IgnoresATargetWithinAMillionthAndJumpsWithoutSteps)
{
    VelorineChorus::Smoother smoother;
    smoother.reset (10);
    smoother.setTargetValue (0.5f);
    smoother.getNextValue();

    smoother.setTargetValue (0.5f + 5.0e-7f);
    EXPECT_EQ (smoother.getTargetValue(), 0.5f);
    EXPECT_FLOAT_EQ (smoother.getNextValue(), 0.1f);

    VelorineChorus::Smoother unprepared;
    unprepared.setTargetValue (0.3f);
    EXPECT_EQ (unprepared.getCurrentValue(), 0.3f);
    EXPECT_EQ (unprepared.getNextValue(), 0.3f);
}

// The delay swings 8 × depth ms either side of 15 ms. Depth is clamped to 0..1, so 3 sweeps like
// full depth and -1 holds steady at 15 ms.
TEST (Chorus, DelaySweepsAroundFifteenMillisecondsByDepth)
{
    struct Case { const char* name; float depth; float shortest; float longest; };

    const Case cases[] = {
        { "no depth",    0.0f,  15.0f, 15.0f },
        { "half depth",  0.5f,  11.0f, 19.0f },
        { "full depth",  1.0f,  7.0f,  23.0f },
        { "beyond full", 3.0f,  7.0f,  23.0f },
        { "negative",    -1.0f, 15.0f, 15.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto sweep = measureSweep (c.depth);

        // Both channels must reach the same extremes; only their phase differs.
        for (const auto* channel : { &sweep.left, &sweep.right })
        {
            const auto [shortest, longest] = std::minmax_element (channel->begin(), channel->end());
            EXPECT_NEAR (*shortest, c.shortest, 0.01f);
            EXPECT_NEAR (*longest, c.longest, 0.01f);
        }
    }
}

TEST (Chorus, RightChannelSweepsAQuarterPeriodAhead)
{
    const auto sweep = measureSweep (1.0f);

    // Sine and cosine of one phase: the two offsets from the centre trace a circle of 8 ms.
    for (size_t i = 0; i < sweep.left.size(); ++i)
    {
        const auto left = sweep.left[i] - 15.0f;
        const auto right = sweep.right[i] - 15.0f;
        // A hypotenuse of exactly 8 at every frame shows that the channels' offsets are sine and
        // cosine of one phase at full depth.
        ASSERT_NEAR (std::hypot (left, right), 8.0f, 0.01f) << "frame " << i;
    }

    // Where the left channel is at its longest, the right one is already on its way down.
    const auto peak = (size_t) (std::max_element (sweep.left.begin(), sweep.left.end()) - sweep.left.begin());
    // Keeps peak - 1 and peak + 1 inside the measured frames.
    ASSERT_GT (peak, 0u);
    ASSERT_LT (peak + 1, sweep.right.size());
    // At the left channel's peak the right channel passes the 15 ms centre and is falling, a
    // quarter period ahead.
    EXPECT_NEAR (sweep.right[peak], 15.0f, 0.1f);
    EXPECT_LT (sweep.right[peak + 1], sweep.right[peak - 1]);
}

// 15 ms is 661.5 samples, so the output averages the two ramp samples around it, last - 661 and
// last - 662, to within 0.01.
TEST (Chorus, ConstantDelayAtNoDepthReadsBetweenTwoSamples)
{
    VelorineChorus chorus;
    chorus.setDepth (0.0f);
    chorus.setMix (1.0f);
    chorus.prepare (specFor (sampleRate));

    auto buffer = ramp (2, glideFrames + 1000);
    processInBlocks (chorus, buffer, 512);

    // 15 ms at 44.1 kHz is 661.5 samples.
    const auto last = buffer.getNumSamples() - 1;
    EXPECT_NEAR (buffer.getSample (0, last), last - 661.5f, 0.01f);
    EXPECT_NEAR (buffer.getSample (1, last), last - 661.5f, 0.01f);
}

// 300-sample blocks do not divide 2205, so the glide must carry across block boundaries. At frame
// i the wet share is min(1, (i + 1) / 2205): at frame 1101 that is 0.5, so the output is 1101 -
// 330.75.
TEST (Chorus, WetShareGlidesOverFiftyMillisecondsOnBothChannelsAlike)
{
    VelorineChorus chorus;
    chorus.setDepth (0.0f);
    chorus.setMix (1.0f);
    chorus.prepare (specFor (sampleRate)); // the share glides from 0 to 1 from here

    auto buffer = ramp (2, glideFrames + 1000);
    processInBlocks (chorus, buffer, 300);

    // With the wet signal 661.5 behind the dry one, each frame gives away its share m:
    // out = i - 661.5 m. The line holds input from frame 662 on.
    for (int i = 700; i < buffer.getNumSamples(); ++i)
    {
        const auto expectedShare = juce::jmin (1.0f, (float) (i + 1) / glideFrames);
        ASSERT_NEAR ((i - buffer.getSample (0, i)) / 661.5f, expectedShare, 2.0e-4f) << "frame " << i;
        // Exact equality: both channels share one glide and, at zero depth, one delay.
        ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "frame " << i;
    }
}

// At a mix of 0.001 or less, zero, negative or NaN, a block passes through untouched and the
// chorus's state does not advance. A later block at mix 0.5 must then match a chorus that never
// saw the first block, while 0.0011 must already change the sound.
TEST (Chorus, StandsStillAtOneThousandthOrLess)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { const char* name; float mix; };

    const Case cases[] = {
        { "one thousandth", 0.001f },
        { "zero",           0.0f },
        { "negative",       -0.5f },
        { "not a number",   nan },
    };

    // Two different noise blocks: one for the still pass and one to show that the state did not
    // move.
    const auto firstBlock = noise (2, 512, 2);
    const auto secondBlock = noise (2, 512, 3);

    // A chorus that never saw the still block.
    VelorineChorus reference;
    reference.prepare (specFor (sampleRate));
    auto expected = secondBlock;
    reference.process (expected);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelorineChorus chorus;
        chorus.prepare (specFor (sampleRate));
        chorus.setMix (c.mix);

        auto buffer = firstBlock;
        chorus.process (buffer);
        EXPECT_TRUE (sameSamples (buffer, firstBlock, 0));
        EXPECT_TRUE (sameSamples (buffer, firstBlock, 1));

        // Nothing moved: the LFO, the lines and the glide resume as if the block never came.
        chorus.setMix (0.5f);
        buffer = secondBlock;
        chorus.process (buffer);
        EXPECT_TRUE (sameSamples (buffer, expected, 0));
        EXPECT_TRUE (sameSamples (buffer, expected, 1));
    }

    VelorineChorus audible;
    audible.prepare (specFor (sampleRate));
    audible.setMix (0.0011f);
    auto buffer = firstBlock;
    audible.process (buffer);
    EXPECT_FALSE (sameSamples (buffer, firstBlock, 0));
}

// Depth and mix are clamped to 0..1 and rate to 0.005..1.5; NaN and infinity fall to the lower
// bound. Each value set must also reach where it acts: the rate becomes the LFO's frequency and
// the mix the smoother's target.
TEST (Chorus, SettersClampTheirValues)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    struct Case { const char* name; float requested; float depth; float rate; float mix; };

    const Case cases[] = {
        { "within every range", 0.7f,      0.7f, 0.7f,   0.7f },
        { "below every range",  -1.0f,     0.0f, 0.005f, 0.0f },
        { "above every range",  2.0f,      1.0f, 1.5f,   1.0f },
        { "not a number",       nan,       0.0f, 0.005f, 0.0f },
        { "infinite",           infinity,  0.0f, 0.005f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelorineChorus chorus;
        chorus.prepare (specFor (sampleRate));
        chorus.setDepth (c.requested);
        chorus.setRate (c.requested);
        chorus.setMix (c.requested);

        EXPECT_EQ (chorus.getDepth(), c.depth);
        EXPECT_EQ (chorus.getRate(), c.rate);
        EXPECT_EQ (chorus.getMix(), c.mix);
        EXPECT_EQ (chorus.getLFO().frequency, c.rate);
        EXPECT_EQ (chorus.getMixSmoother().getTargetValue(), c.mix);
    }
}

// Before the first prepare, setters only store their values: the LFO stays at 1 Hz with no phase
// increment and the smoother's target at 0. prepare applies the stored values, and the wet share
// then starts at 0 and glides up.
TEST (Chorus, SettersBeforeTheFirstPreparationOnlyStoreTheirValues)
{
    VelorineChorus chorus;
    chorus.setRate (1.2f);
    chorus.setMix (0.8f);

    EXPECT_EQ (chorus.getLFO().frequency, 1.0f);
    EXPECT_EQ (chorus.getLFO().phaseIncrement, 0.0f);
    EXPECT_EQ (chorus.getMixSmoother().getTargetValue(), 0.0f);

    chorus.prepare (specFor (sampleRate));
    EXPECT_EQ (chorus.getLFO().frequency, 1.2f);
    EXPECT_EQ (chorus.getMixSmoother().getTargetValue(), 0.8f);
    EXPECT_EQ (chorus.getMixSmoother().getCurrentValue(), 0.0f);
}

// A one-channel buffer must give exactly the stereo chorus's left output, and the LFO must advance
// by the same phase, once per frame, whatever the channel count.
TEST (Chorus, MonoBufferRunsTheLeftLineAndTheSameSweep)
{
    const auto input = noise (2, 4096, 5);

    VelorineChorus mono, stereo;
    mono.prepare (specFor (sampleRate, 1));
    stereo.prepare (specFor (sampleRate, 2));

    juce::AudioBuffer<float> monoOut (1, input.getNumSamples());
    monoOut.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    auto stereoOut = input;

    processInBlocks (mono, monoOut, 512);
    processInBlocks (stereo, stereoOut, 512);

    EXPECT_TRUE (sameSamples (monoOut, stereoOut, 0));
    EXPECT_EQ (mono.getLFO().phase, stereo.getLFO().phase);
}

// An unprepared chorus leaves everything alone. One prepared for mono processes only channel 0.
// One prepared for three channels processes channel 1 but leaves channel 2 untouched, so only the
// first two channels are ever processed.
TEST (Chorus, UnpreparedStageAndUnpreparedChannelsPassUnchanged)
{
    VelorineChorus unprepared;
    auto buffer = noise (2, 512);
    const auto original = buffer;
    unprepared.process (buffer);
    EXPECT_TRUE (sameSamples (buffer, original, 0));
    EXPECT_TRUE (sameSamples (buffer, original, 1));

    VelorineChorus monoPrepared;
    monoPrepared.prepare (specFor (sampleRate, 1));
    buffer = original;
    monoPrepared.process (buffer);
    EXPECT_FALSE (sameSamples (buffer, original, 0));
    EXPECT_TRUE (sameSamples (buffer, original, 1));

    VelorineChorus wide;
    wide.prepare (specFor (sampleRate, 3));
    auto threeChannels = noise (3, 512);
    const auto threeOriginal = threeChannels;
    wide.process (threeChannels);
    EXPECT_FALSE (sameSamples (threeChannels, threeOriginal, 1));
    EXPECT_TRUE (sameSamples (threeChannels, threeOriginal, 2));
}

// A 2048-sample block given to a chorus prepared for 64 must sound the same as one prepared for
// 2048. The counter shows that the longer block allocates on this thread.
TEST (Chorus, BlockLongerThanAnnouncedSoundsTheSame)
{
    const auto input = noise (2, 2048, 9);

    VelorineChorus announced, surprised;
    announced.prepare (specFor (sampleRate, 2, 2048));
    surprised.prepare (specFor (sampleRate, 2, 64));

    auto expected = input;
    auto actual = input;
    announced.process (expected);

    {
        ScopedAllocationCounter allocations;
        surprised.process (actual);
        EXPECT_GT (allocations.getCount(), 0) << "the longer block needs room of its own";
    }

    EXPECT_TRUE (sameSamples (actual, expected, 0));
    EXPECT_TRUE (sameSamples (actual, expected, 1));
}

// Preparing at 44.1 kHz after 48 kHz leaves both lines at the 2401 samples the higher rate needed,
// and the delay is still computed for 44.1 kHz: 661.5 samples.
TEST (Chorus, DelayLinesKeepTheirLengthWhenTheRateDrops)
{
    VelorineChorus chorus;
    chorus.prepare (specFor (48000.0, 2, 512));
    EXPECT_EQ (chorus.getDelayLine (0).getLength(), 2401);

    chorus.prepare (specFor (44100.0, 2, 512));
    EXPECT_EQ (chorus.getDelayLine (0).getLength(), 2401);
    EXPECT_EQ (chorus.getDelayLine (1).getLength(), 2401);

    chorus.setDepth (0.0f);
    chorus.setMix (1.0f);
    auto buffer = ramp (2, glideFrames + 1000);
    processInBlocks (chorus, buffer, 512);

    const auto last = buffer.getNumSamples() - 1;
    EXPECT_NEAR (buffer.getSample (0, last), last - 661.5f, 0.01f);
}

// Eight blocks with every setter changed between them must make no heap allocation on this thread.
// Block 0 asks for rate 0, which is clamped to 0.005, and its mix is 0.1.
TEST (Chorus, RunsWithoutTouchingTheHeap)
{
    VelorineChorus chorus;
    chorus.prepare (specFor (sampleRate, 2, 512));
    auto buffer = noise (2, 512);

    ScopedAllocationCounter allocations;

    for (int block = 0; block < 8; ++block)
    {
        chorus.setDepth (0.1f * block);
        chorus.setRate (0.2f * block);
        chorus.setMix (0.1f * block + 0.1f);
        chorus.process (buffer);
    }

    EXPECT_EQ (allocations.getCount(), 0);
}
