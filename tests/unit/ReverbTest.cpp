/*
 * Tests the feedback-delay-network reverb as the processor drives it: prepared with a spec, given
 * a 3 s decay and 12 kHz damping, then fed buffers with a wet/dry mix. Helpers build impulses and
 * split a buffer into sub-blocks in place, so whole-buffer and block-wise processing can be
 * compared sample by sample. Further tests check the clamping of decay time and damping cutoff,
 * and the handling of unprepared, channel-less and multichannel buffers. They also check that
 * setters and processing make no heap allocation while an allocation counter is alive.
 */
#include "engine/FDNReverb.h"
#include "AllocationCounter.h"
#include "EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using namespace effects;

    // Sample index at which the impulse first reaches the output at 44.1 kHz; every earlier sample
    // must stay exactly zero.
    constexpr int firstReturn = 1789;

    juce::AudioBuffer<float> impulse (int channels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        // The constructor leaves the samples uninitialised, so the buffer is cleared before the
        // unit sample goes at index 0 of each channel.
        buffer.clear();

        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, 0, 1.0f);

        return buffer;
    }

    // As the processor sets it up.
    void prepareAsTheProcessorDoes (FDNReverb& reverb, double sampleRate, int channels = 2, int blockSize = 512)
    {
        reverb.prepare (specFor (sampleRate, channels, blockSize));
        reverb.setDecayTime (3.0f);
        reverb.setDampingFrequency (12000.0f);
    }

    void processInBlocks (FDNReverb& reverb, juce::AudioBuffer<float>& buffer, float mix, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The last block is shorter when the length is not a multiple of blockSize: 8192
            // samples in blocks of 100 end with a block of 92.
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            // This constructor refers to the caller's channel data from start onward without
            // copying, so the reverb writes its output straight into the big buffer.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            reverb.process (block, mix);
        }
    }
}

TEST (Reverb, AnImpulseFirstReturnsAfterTheShortestLine)
{
    FDNReverb reverb;
    prepareAsTheProcessorDoes (reverb, 44100.0);

    auto buffer = impulse (2, 4096);
    reverb.process (buffer, 1.0f);

    for (int i = 0; i < firstReturn; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), 0.0f) << "sample " << i;
        ASSERT_EQ (buffer.getSample (1, i), 0.0f) << "sample " << i;
    }

    // Line 0 alone returns what the damping low-pass made of its first input, 0.3.
    const auto g = std::tan (juce::MathConstants<double>::pi * 12000.0 / 44100.0);
    const auto r = 1.0 / 0.3;
    // At 12 kHz and 44.1 kHz, g = tan(0.855) ≈ 1.149 and g² ≈ 1.320. With r = 1/0.3 this gives 0.3
    // × 1.320 / (1 + 3.830 + 1.320) ≈ 0.0644.
    const auto firstDamped = 0.3 * g * g / (1.0 + r * g + g * g);

    // The output sample is half of the damped return, about 0.0322, and left and right carry the
    // same value.
    EXPECT_NEAR (buffer.getSample (0, firstReturn), 0.5 * firstDamped, 1.0e-6);
    EXPECT_EQ (buffer.getSample (1, firstReturn), buffer.getSample (0, firstReturn));
}

TEST (Reverb, MixSetsTheShareOfTheWetSignal)
{
    const auto dry = noise (2, 8192);

    auto runWith = [&dry] (float mix)
    {
        FDNReverb reverb;
        prepareAsTheProcessorDoes (reverb, 48000.0);
        auto buffer = dry;
        reverb.process (buffer, mix);
        return buffer;
    };

    // With mix 0 the output must equal the dry input on both channels.
    const auto untouched = runWith (0.0f);
    EXPECT_TRUE (sameSamples (untouched, dry, 0));
    EXPECT_TRUE (sameSamples (untouched, dry, 1));

    const auto wet = runWith (1.0f);
    const auto half = runWith (0.5f);
    EXPECT_GT (wet.getMagnitude (0, 0, wet.getNumSamples()), 0.01f);

    // The output is a linear blend: at mix 0.5 each sample is half the dry signal plus half the
    // fully wet result, within 1e-6.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < dry.getNumSamples(); ++i)
            ASSERT_NEAR (half.getSample (ch, i), 0.5f * dry.getSample (ch, i) + 0.5f * wet.getSample (ch, i), 1.0e-6f)
                << "channel " << ch << " sample " << i;
}

TEST (Reverb, MonoBufferSoundsLikeTheLeftOfTwoEqualChannels)
{
    const auto mono = noise (1, 8192, 7);

    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    stereo.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());

    FDNReverb monoReverb, stereoReverb;
    prepareAsTheProcessorDoes (monoReverb, 44100.0, 1);
    prepareAsTheProcessorDoes (stereoReverb, 44100.0, 2);

    auto monoOut = mono;
    monoReverb.process (monoOut, 0.7f);
    stereoReverb.process (stereo, 0.7f);

    // Only channel 0 is compared: a one-channel buffer must come out exactly as the left channel
    // of a stereo run fed the same signal on both sides.
    EXPECT_TRUE (sameSamples (monoOut, stereo, 0));
}

TEST (Reverb, TailCarriesOverFromBlockToBlock)
{
    const auto input = noise (2, 8192, 11);

    FDNReverb whole, inBlocks;
    prepareAsTheProcessorDoes (whole, 44100.0, 2, 8192);
    // The block sizes given to prepare match the block sizes actually used, 8192 and 100.
    prepareAsTheProcessorDoes (inBlocks, 44100.0, 2, 100);

    auto wholeOut = input;
    auto blockOut = input;
    whole.process (wholeOut, 0.6f);
    processInBlocks (inBlocks, blockOut, 0.6f, 100);

    // Matching outputs show that the delay lines and filter state carry across process calls, with
    // no reset at block edges.
    EXPECT_TRUE (sameSamples (wholeOut, blockOut, 0));
    EXPECT_TRUE (sameSamples (wholeOut, blockOut, 1));
}

TEST (Reverb, DecayTimeIsLimitedAndSetsTheFeedbackGain)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    struct Case { const char* name; double sampleRate; float requested; float expected; };

    // Decay time is clamped to 0.1–10 s; NaN and infinity both fall to the 0.1 s minimum, not the
    // maximum.
    const Case cases[] = {
        { "within the range",   44100.0, 3.0f,      3.0f },
        { "too short",          44100.0, 0.05f,     0.1f },
        { "too long",           48000.0, 20.0f,     10.0f },
        { "not a number",       48000.0, nan,       0.1f },
        { "infinite",           48000.0, infinity,  0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FDNReverb reverb;
        reverb.prepare (specFor (c.sampleRate));
        reverb.setDecayTime (c.requested);

        // The clamped value reads back exactly. For 3 s at 44.1 kHz the exponent is 132300, so the
        // gain is 0.001^(1/132300) ≈ 0.99995.
        EXPECT_EQ (reverb.getDecayTime(), c.expected);
        // After the decay time the level has fallen to 0.001: gain ^ (time x rate) = 0.001.
        EXPECT_NEAR (std::pow ((double) reverb.getFeedbackGain(), c.expected * c.sampleRate), 0.001, 1.0e-4);
    }
}

TEST (Reverb, DampingCutoffStaysBelowTheNyquistFrequency)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { const char* name; double sampleRate; float requested; float expected; };

    // The cutoff is capped at 0.45 times the sample rate: 24000 × 0.45 = 10800 and 22050 × 0.45 =
    // 9922.5, while 12 kHz at 44.1 kHz stays below the cap. NaN and zero both become 20 Hz.
    const Case cases[] = {
        { "12 kHz at 44.1 kHz",   44100.0, 12000.0f, 12000.0f },
        { "12 kHz at 24 kHz",     24000.0, 12000.0f, 10800.0f },
        { "12 kHz at 22.05 kHz",  22050.0, 12000.0f, 9922.5f },
        { "not a number",         44100.0, nan,      20.0f },
        { "zero",                 44100.0, 0.0f,     20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FDNReverb reverb;
        prepareAsTheProcessorDoes (reverb, c.sampleRate);
        reverb.setDampingFrequency (c.requested);

        EXPECT_FLOAT_EQ (reverb.getDampingFrequency(), c.expected);

        auto buffer = noise (2, 16384);
        reverb.process (buffer, 1.0f);
        // A peak below 2 on noise input shows the filter stays stable at each clamped cutoff
        // across 16384 samples.
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 2.0f);
    }
}

TEST (Reverb, PreparingAtALowerRateKeepsTheDampingValid)
{
    FDNReverb reverb;
    prepareAsTheProcessorDoes (reverb, 44100.0);
    // A second prepare at 16 kHz must pull the 12 kHz cutoff set earlier down to 0.45 × 16000 =
    // 7200 Hz.
    reverb.prepare (specFor (16000.0));

    EXPECT_FLOAT_EQ (reverb.getDampingFrequency(), 7200.0f);
}

TEST (Reverb, UnpreparedOrEmptyBuffersAreLeftAlone)
{
    FDNReverb unprepared;
    auto buffer = noise (2, 512);
    const auto original = buffer;
    // Before prepare, process must leave the samples untouched.
    unprepared.process (buffer, 1.0f);

    EXPECT_TRUE (sameSamples (buffer, original, 0));
    EXPECT_TRUE (sameSamples (buffer, original, 1));

    FDNReverb prepared;
    prepareAsTheProcessorDoes (prepared, 44100.0);
    juce::AudioBuffer<float> noChannels;
    // A buffer with no channels must be accepted without effect; the test only requires that the
    // call returns.
    prepared.process (noChannels, 1.0f);
}

TEST (Reverb, ChannelsBeyondTheSecondKeepTheirDrySignal)
{
    FDNReverb reverb;
    prepareAsTheProcessorDoes (reverb, 44100.0, 2);

    auto buffer = noise (3, 4096);
    const auto original = buffer;
    // At mix 0.5 a third channel keeps its samples within 1e-6, so the reverb and the mix touch
    // only the first two channels.
    reverb.process (buffer, 0.5f);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR (buffer.getSample (2, i), original.getSample (2, i), 1.0e-6f);
}

TEST (Reverb, RunsWithoutTouchingTheHeap)
{
    FDNReverb reverb;
    prepareAsTheProcessorDoes (reverb, 48000.0, 2, 512);
    auto buffer = noise (2, 2048);

    // The counter counts only allocations made while it lives, so preparation and noise generation
    // above are excluded. The setters and both process calls must allocate nothing.
    ScopedAllocationCounter allocations;
    reverb.setDecayTime (7.0f);
    reverb.process (buffer, 0.7f);
    reverb.setDampingFrequency (9000.0f);
    reverb.process (buffer, 0.3f);

    EXPECT_EQ (allocations.getCount(), 0);
}
