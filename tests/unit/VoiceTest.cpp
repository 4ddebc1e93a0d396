/*
 * Unit tests for VelorineVoice, run through the Voice fixture, which owns one voice and captures
 * what it prints. The fixture's helpers render cleared blocks, pin the envelope at its sustain
 * level and count single samples until the voice frees itself. referencePartials rebuilds a seeded
 * note start with its own MT19937 and the same draw order, so the tests can compare oscillator
 * values exactly. Other tests hand-compute the first output samples and recompute tremolo ratios
 * with a separate LFO. The remaining tests check printed log lines, release timing, phase
 * wrapping, storage reuse, channel counts and sample-rate changes.
 */
#include "engine/VelorineVoice.h"
#include "StandardOutputCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
    // Every test that checks values at a rate assumes this is the voice's default rate;
    // NewSampleRateReachesEnvelopeTremoloAndOscillators changes it explicitly.
    constexpr float sampleRate = 44100.0f;
    constexpr double twoPi = 6.283185307179586;
    constexpr std::uint32_t seed = 20240611;

    // Holds the four oscillator fields the tests compare, in the order the reference builder fills
    // them.
    struct Partial
    {
        // Stored as double but filled from a float-rounded value, so it compares exactly against
        // the voice's own float arithmetic.
        double frequency;
        double phase;
        float amplitude;
        int waveform;
    };

    // The note start worked out independently from the generator's raw outputs: two detune draws,
    // the unison and sub phases, then a (mistuning, phase) pair per upper partial.
    std::vector<Partial> referencePartials (int note, std::uint32_t noteSeed, float detuneAmount, int waveform)
    {
        // A fresh generator per call, so each reference starts from the same state as a voice
        // started with the same seed.
        std::mt19937 generator (noteSeed);
        const auto draw = [&generator] (float low, float high)
        {
            // Scales a raw 32-bit output by 2^-32 into a fraction, then maps it onto the span from
            // low to high.
            return static_cast<float> (generator()) * 0x1p-32f * (high - low) + low;
        };

        // Equal-tempered pitch with note 69 at 440 Hz; note 57 gives 440 * 2^(-12/12) = 220 Hz.
        const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        // Braced initializers evaluate left to right, so the two detune draws come first, before
        // any phase draw; entries 0, 3 and 4 stay undetuned.
        const float cents[] = { 0.0f, draw (-7.0f, 7.0f), draw (-7.0f, 7.0f), 0.0f, 0.0f };

        std::vector<Partial> partials;

        for (float c : cents)
        {
            // The cent offset is scaled by detuneAmount before conversion; with amount 0.4 a draw
            // of 5 cents becomes a 2-cent shift.
            const auto frequency = static_cast<float> (f * std::pow (2.0, static_cast<double> (c * detuneAmount) / 1200.0));
            // One phase draw per unison partial, taken after both detune draws.
            partials.push_back ({ frequency, draw (0.0f, 6.2831855f), 1.0f, waveform });
        }

        // The sub partial sits at half the base frequency with amplitude 0.7 and waveform 0, and
        // its phase is drawn after the five unison phases.
        partials.push_back ({ static_cast<float> (f * 0.5), draw (0.0f, 6.2831855f), 0.7f, 0 });

        // Eleven upper partials: four fixed ratios, then harmonics 2 to 8 at 0.3/n, which brings
        // the total to 5 + 1 + 11 = 17.
        const std::pair<double, float> upper[] = {
            { f * 1.4983070768766815, 0.5f }, { f + f, 0.4f }, { f * 1.2599210498948732, 0.35f }, { f * 4.0, 0.25f },
            { 2.0 * f, 0.3f / 2.0f }, { 3.0 * f, 0.3f / 3.0f }, { 4.0 * f, 0.3f / 4.0f }, { 5.0 * f, 0.3f / 5.0f },
            { 6.0 * f, 0.3f / 6.0f }, { 7.0 * f, 0.3f / 7.0f }, { 8.0 * f, 0.3f / 8.0f },
        };

        for (const auto& [nominal, amplitude] : upper)
        {
            // Gives a factor in roughly 0.998 to 1.002; each upper partial draws its mistuning
            // before its phase.
            const float mistuning = draw (-2.0f, 2.0f) * 0.001f + 1.0f;
            const float frequency = static_cast<float> (nominal) * mistuning;
            partials.push_back ({ frequency, draw (0.0f, 6.2831855f), amplitude, 0 });
        }

        return partials;
    }

    class Voice : public testing::Test
    {
    protected:
        // Renders into a cleared buffer, so the result holds only this block of the voice's
        // output.
        juce::AudioBuffer<float> render (int numSamples, int numChannels = 2)
        {
            juce::AudioBuffer<float> buffer (numChannels, numSamples);
            buffer.clear();
            voice.renderNextBlock (buffer, 0, numSamples);
            return buffer;
        }

        // Attack and decay of zero put a started note straight into its sustain.
        void holdAtSustain (float sustain, float release)
        {
            voice.envParams = { 0.0f, 0.0f, sustain, release };
            voice.applyEnvelopeParameters();
        }

        // Renders one sample at a time and returns how many it took, counting from 1, until
        // isFree() holds, or -1 once the limit is passed.
        int samplesUntilFree (int limit)
        {
            for (int n = 1; n <= limit; ++n)
            {
                render (1);
                if (voice.isFree())
                    return n;
            }
            return -1;
        }

        // Collects the lines the voice prints; tests read them with lines() and discard earlier
        // ones with clear().
        StandardOutputCapture output;
        VelorineVoice voice;
    };
}

// Exact equality on every field only holds if the voice consumes the generator in the same order
// as referencePartials.
TEST_F (Voice, SeededNoteBuildsItsSeventeenPartialsInOrder)
{
    voice.waveform = VelorineVoice::triangle;
    voice.detuneAmount = 0.4f;
    voice.startNoteWithSeed (57, 90, seed);

    const auto expected = referencePartials (57, seed, 0.4f, VelorineVoice::triangle);
    ASSERT_EQ (voice.oscillators.size(), expected.size());
    ASSERT_EQ (voice.oscillators.size(), 17u);

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("partial " + std::to_string (i));
        const auto& oscillator = voice.oscillators[i];
        EXPECT_EQ (oscillator.frequency, expected[i].frequency);
        EXPECT_EQ (oscillator.phase, expected[i].phase);
        EXPECT_EQ (oscillator.amplitude, expected[i].amplitude);
        EXPECT_EQ (oscillator.waveform, expected[i].waveform);
        EXPECT_EQ (oscillator.sampleRate, sampleRate);
        EXPECT_GE (oscillator.phase, 0.0);
        EXPECT_LT (oscillator.phase, twoPi);
    }

    EXPECT_EQ (voice.currentNote, 57);
    EXPECT_EQ (voice.velocity, 90.0f);
    // Note 57 is an octave below note 69, so 440 / 2.
    EXPECT_DOUBLE_EQ (voice.frequency, 220.0);
    EXPECT_EQ (voice.detuneCents[0], 0.0f);
    EXPECT_EQ (voice.detuneCents[3], 0.0f);
    EXPECT_EQ (voice.detuneCents[4], 0.0f);
}

// Pins the generator type and seed use: detuneCents[1] is the first draw, mapped from [0,1) onto
// -7 to 7 cents.
TEST_F (Voice, SeedsAStandardMersenneTwister)
{
    // 3499211612 is MT19937's first output for its standard seed 5489.
    voice.startNoteWithSeed (69, 100, 5489);

    // 3499211612 / 2^32 is about 0.8147, and 0.8147 * 14 - 7 gives about 4.41 cents.
    EXPECT_NEAR (voice.detuneCents[1], 3499211612.0 / 4294967296.0 * 14.0 - 7.0, 1.0e-5);
}

TEST_F (Voice, PartialsSitAtTheirIntervalsWithinTheMistuning)
{
    voice.startNoteWithSeed (69, 100, seed);

    // Oscillator 5 is the sub partial, so this list starts with ratio 0.5 and continues with the
    // eleven upper ratios.
    const double ratios[] = { 0.5, 1.4983070768766815, 2.0, 1.2599210498948732, 4.0, 2, 3, 4, 5, 6, 7, 8 };
    const float amplitudes[] = { 0.7f, 0.5f, 0.4f, 0.35f, 0.25f, 0.15f, 0.1f, 0.075f, 0.06f, 0.05f, 0.3f / 7.0f, 0.0375f };

    for (std::size_t i = 0; i < 12; ++i)
    {
        SCOPED_TRACE ("partial " + std::to_string (i + 5));
        const auto& oscillator = voice.oscillators[i + 5];
        // The tolerance covers the ±0.2% mistuning plus float rounding.
        EXPECT_NEAR (oscillator.frequency / (440.0 * ratios[i]), 1.0, 0.0021);
        EXPECT_FLOAT_EQ (oscillator.amplitude, amplitudes[i]);
        EXPECT_EQ (oscillator.waveform, VelorineVoice::sine);
    }

    // The undetuned unison partials land exactly on 440 Hz, since zero cents gives a factor of
    // exactly 1.
    for (std::size_t i : { 0u, 3u, 4u })
        EXPECT_EQ (voice.oscillators[i].frequency, 440.0);
}

TEST_F (Voice, NoteNumbersFollowTheMidiTuningStandard)
{
    struct Case { int note; double frequency; };
    // Note 0 is 440 * 2^(-69/12), about 8.1758 Hz; note 127 is 440 * 2^(58/12).
    const Case cases[] = { { 69, 440.0 }, { 60, 261.6256 }, { 0, 8.1758 }, { 127, 12543.854 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        voice.startNoteWithSeed (c.note, 100, seed);
        EXPECT_NEAR (voice.frequency, c.frequency, 1.0e-3);
    }
}

TEST_F (Voice, TwoStartsOfOneNoteDrawDifferentPhases)
{
    voice.startNote (60, 100);
    const auto first = voice.oscillators;
    voice.startNote (60, 100);

    int samePhases = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        samePhases += first[i].phase == voice.oscillators[i].phase ? 1 : 0;

    // Only one of the 17 phases needs to differ to pass.
    EXPECT_LT (samePhases, 17);
}

TEST_F (Voice, FirstSamplesMatchAHandComputedReference)
{
    voice.waveform = VelorineVoice::saw;
    voice.detuneAmount = 0.4f;
    voice.tremoloEnabled = false;
    voice.level = 1.0f;
    voice.pan = -0.6f;
    // Gains are set directly, so the output does not depend on how the voice derives them from
    // pan.
    voice.panGainLeft = 0.8910065f;
    voice.panGainRight = 0.4539905f;
    voice.startNoteWithSeed (60, 100, seed);

    auto partials = referencePartials (60, seed, 0.4f, VelorineVoice::saw);
    constexpr int numSamples = 8;
    // The default envelope is in its attack here, so the expected output also has to ramp up.
    const auto buffer = render (numSamples);

    // Attack of 0.01 s: the envelope climbs by one rate step per sample from 0.
    const auto attackStep = static_cast<float> (1.0f / (static_cast<double> (0.01f) * 44100.0));
    // The shared gain product divided across the 17 partials.
    const float gainPerPartial = 100.0f * 0.5f * 1.0f * 0.04f * 0.33333334f / 17.0f;
    float envelope = 0.0f;

    for (int k = 0; k < numSamples; ++k)
    {
        float sum = 0.0f;

        for (auto& partial : partials)
        {
            // Normalised phase t in [0,1); the saw value is 2t - 1, and every other partial in
            // this reference is a sine.
            const auto t = static_cast<float> (partial.phase / twoPi);
            const float value = partial.waveform == VelorineVoice::saw ? 2.0f * t - 1.0f
                                                                       : static_cast<float> (std::sin (partial.phase));
            // The value is taken before the phase advances, and one subtraction is enough to wrap
            // because every partial of note 60 stays below the sample rate.
            partial.phase += partial.frequency * twoPi / 44100.0;
            if (partial.phase >= twoPi)
                partial.phase -= twoPi;
            sum += value * partial.amplitude;
        }

        // The envelope steps before it is applied, so sample 0 is already scaled by 1/441.
        envelope += attackStep;
        const float sample = envelope * (sum * gainPerPartial);

        SCOPED_TRACE ("sample " + std::to_string (k));
        EXPECT_FLOAT_EQ (buffer.getSample (0, k), 0.8910065f * sample);
        EXPECT_FLOAT_EQ (buffer.getSample (1, k), sample * 0.4539905f);
    }

    // After eight samples the voice's phases must equal the reference's, which also checks the
    // advance-and-wrap rule.
    for (std::size_t i = 0; i < partials.size(); ++i)
        EXPECT_DOUBLE_EQ (voice.oscillators[i].phase, partials[i].phase);
}

TEST_F (Voice, WaveformShapes)
{
    struct Case { const char* name; int waveform; double phase; float value; };
    const Case cases[] = {
        { "saw at phase 0", VelorineVoice::saw, 0.0, -1.0f },
        { "saw half way", VelorineVoice::saw, twoPi / 2, 0.0f },
        { "square in its first half", VelorineVoice::square, twoPi * 0.25, 1.0f },
        { "square at t exactly 0.5", VelorineVoice::square, twoPi / 2, -1.0f },
        { "triangle at t = 0", VelorineVoice::triangle, 0.0, 1.0f },
        { "triangle at t = 0.5", VelorineVoice::triangle, twoPi / 2, -1.0f },
        { "triangle at t = 0.25", VelorineVoice::triangle, twoPi / 4, 0.0f },
        { "pulse before a quarter", VelorineVoice::pulse, twoPi * 0.2, 1.0f },
        { "pulse at t exactly 0.25", VelorineVoice::pulse, twoPi / 4, -1.0f },
        { "sine a quarter round", VelorineVoice::sine, twoPi / 4, 1.0f },
        { "unknown waveform", 7, 1.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        holdAtSustain (1.0f, 0.3f);
        voice.tremoloEnabled = false;
        voice.startNoteWithSeed (60, 100, seed);

        // One still oscillator shows its waveform's value directly.
        voice.oscillators.assign (1, { 0.0, c.phase, sampleRate, 1.0f, c.waveform });
        const auto buffer = render (1);

        const float gain = 100.0f * 0.5f * 1.0f * 0.04f * 0.33333334f;
        // Dividing out the gain and the left pan gain leaves the raw waveform value; the case with
        // waveform 7 expects 0.
        EXPECT_NEAR (buffer.getSample (0, 0) / (gain * voice.panGainLeft), c.value, 1.0e-6f);
    }
}

TEST_F (Voice, PartialsAboveTheSampleRateKeepTheirPhaseInRange)
{
    // Harmonic 8 of note 127 lies near 100 kHz: more than two periods per sample at 44.1 kHz.
    voice.startNoteWithSeed (127, 127, seed);
    // 8 * 12543.85 is about 100.35 kHz, above 88.2 kHz, so each step adds more than two turns and
    // a single subtraction of two pi could not bring the phase back into range.
    ASSERT_GT (voice.oscillators.back().frequency, 2.0 * sampleRate);

    for (int block = 0; block < 10; ++block)
    {
        render (64);

        for (const auto& oscillator : voice.oscillators)
        {
            ASSERT_GE (oscillator.phase, 0.0);
            ASSERT_LT (oscillator.phase, twoPi);
        }
    }
}

TEST_F (Voice, NoteStartsReuseTheOscillatorStorage)
{
    // The storage is already at least 17 entries long before any note, so no note start has to
    // grow it.
    ASSERT_GE (voice.oscillators.capacity(), 17u);
    const auto* storage = voice.oscillators.data();

    voice.startNote (60, 100);
    voice.startNote (72, 100);
    voice.stopNote (0.0f, false);
    voice.startNote (48, 100);

    // Holds even after the immediate stop empties the vector, because clearing a vector keeps its
    // storage.
    EXPECT_EQ (voice.oscillators.data(), storage);
}

TEST_F (Voice, ReleaseFallsToSilenceInItsReleaseTimeThenClearsOnce)
{
    holdAtSustain (0.8f, 0.3f);
    voice.startNoteWithSeed (60, 100, seed);
    render (100);
    // Drops the lines printed while the note sounded, so only release output is checked.
    output.clear();

    voice.stopNote (0.0f, true);

    EXPECT_TRUE (voice.isInRelease);
    EXPECT_EQ (voice.lastReleaseTime, 0.3f);
    // The envelope steps down in single precision, which may add a few samples.
    EXPECT_NEAR (samplesUntilFree (20000), 0.3 * 44100, 15);

    const std::vector<std::string> expected = {
        "Starting release phase with 0.3s release time",
        "Envelope finished, clearing voice for note 60",
    };
    auto lines = output.lines();
    // Removes the periodic envelope trace lines, which begin with "Note " and can appear while
    // rendering because debugCounter is shared and keeps running.
    lines.erase (std::remove_if (lines.begin(), lines.end(), [] (const auto& line) { return line.rfind ("Note ", 0) == 0; }),
                 lines.end());
    EXPECT_EQ (lines, expected);

    EXPECT_EQ (voice.currentNote, -1);
    EXPECT_EQ (voice.velocity, 0.0f);
    EXPECT_FALSE (voice.isInRelease);
    EXPECT_TRUE (voice.oscillators.empty());
}

TEST_F (Voice, SecondTailOffRestartsTheReleaseFromTheCurrentLevel)
{
    holdAtSustain (0.8f, 0.3f);
    voice.startNoteWithSeed (60, 100, seed);
    voice.stopNote (0.0f, true);

    // 6615 samples is 0.15 s, halfway through the 0.3 s release.
    for (int i = 0; i < 6615; ++i)
        render (1);

    voice.stopNote (0.0f, true);

    // The envelope steps down in single precision, which may add a few samples.
    EXPECT_NEAR (samplesUntilFree (20000), 0.3 * 44100, 15);
    const auto lines = output.lines();
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "Starting release phase with 0.3s release time"), 2);
}

TEST_F (Voice, ImmediateStopSilencesAndFreesAtOnce)
{
    voice.startNoteWithSeed (60, 100, seed);
    voice.stopNote (0.0f, true);
    output.clear();
    // Set after the tail-off so the check below shows an immediate stop leaves the stored release
    // time untouched.
    voice.lastReleaseTime = 0.25f;

    voice.stopNote (0.0f, false);

    EXPECT_EQ (output.lines(), std::vector<std::string> { "Force stopping voice immediately" });
    EXPECT_TRUE (voice.isFree());
    EXPECT_FALSE (voice.adsr.isActive());
    EXPECT_FALSE (voice.isInRelease);
    EXPECT_EQ (voice.velocity, 0.0f);
    EXPECT_TRUE (voice.oscillators.empty());
    EXPECT_EQ (voice.lastReleaseTime, 0.25f);

    // A repeated immediate stop prints its line again and the voice stays free.
    voice.stopNote (0.0f, false);
    EXPECT_EQ (output.lines().size(), 2u);
    EXPECT_TRUE (voice.isFree());
}

TEST_F (Voice, EmptyBlockStillFreesAFinishedVoice)
{
    voice.startNoteWithSeed (64, 100, seed);
    // Makes the envelope inactive while the note is still assigned.
    voice.adsr.reset();

    // A zero-length block still runs the finished-envelope check.
    render (0);

    EXPECT_TRUE (voice.isFree());
    EXPECT_EQ (output.lines(), std::vector<std::string> { "Envelope finished, clearing voice for note 64" });
}

TEST_F (Voice, EnvelopeTraceEvery4410thVoiceSample)
{
    holdAtSustain (0.8f, 0.3f);
    voice.startNoteWithSeed (60, 100, seed);
    // debugCounter is static and atomic, so it is shared by all voices; from 4408, the first
    // sample reaches 4409 without printing and the second reaches 4410 and prints.
    VelorineVoice::debugCounter = 4410 - 2;

    render (1);
    EXPECT_TRUE (output.lines().empty());

    render (1);
    EXPECT_EQ (output.lines(),
               std::vector<std::string> { "Note 60 envelope: 0.8, isActive: 1, isInRelease: 0, releaseTime: 0.3s" });
    EXPECT_EQ (VelorineVoice::debugCounter.load(), 4410u);
}

TEST_F (Voice, TremoloScalesTheOutputBetweenOneMinusTwiceTheHalvedDepthAndOne)
{
    struct Case { const char* name; float depth; };
    const Case cases[] = { { "full depth", 1.0f }, { "no depth", 0.0f }, { "half depth", 0.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both voices use the same seed, so their partials match and the wet/dry ratio isolates
        // the tremolo factor.
        VelorineVoice dry, wet;
        dry.tremoloEnabled = false;
        dry.startNoteWithSeed (60, 100, seed);
        wet.tremoloDepth = c.depth;
        wet.startNoteWithSeed (60, 100, seed);

        juce::AudioBuffer<float> dryBuffer (1, 4410), wetBuffer (1, 4410);
        dryBuffer.clear();
        wetBuffer.clear();
        dry.renderNextBlock (dryBuffer, 0, 4410);
        wet.renderNextBlock (wetBuffer, 0, 4410);

        LFO lfo;
        lfo.setFrequency (5.0f);
        // Half the depth; with depth 1, an LFO sample of -1 gives 0 and a sample of 1 gives 1.
        const float d = c.depth * 0.5f;

        for (int k = 0; k < 4410; ++k)
        {
            const float factor = std::max (0.0f, lfo.getNextSample() * d + (1.0f - d));
            // Near-silent dry samples are skipped to avoid dividing by tiny values.
            if (std::abs (dryBuffer.getSample (0, k)) > 1.0e-5f)
                ASSERT_NEAR (wetBuffer.getSample (0, k) / dryBuffer.getSample (0, k), factor, 1.0e-4f) << k;
        }
    }
}

TEST_F (Voice, TremoloDepthShrinksWithTheEnvelopeInTheRelease)
{
    holdAtSustain (0.8f, 0.5f);
    VelorineVoice dry;
    dry.envParams = voice.envParams;
    dry.applyEnvelopeParameters();
    dry.tremoloEnabled = false;
    dry.startNoteWithSeed (60, 100, seed);
    voice.tremoloDepth = 1.0f;
    voice.startNoteWithSeed (60, 100, seed);

    dry.stopNote (0.0f, true);
    voice.stopNote (0.0f, true);

    // A copy taken right after the stop, so stepping it reproduces the envelope values the voice
    // applies during this block.
    auto envelope = voice.adsr;
    juce::AudioBuffer<float> dryBuffer (1, 4410);
    dryBuffer.clear();
    dry.renderNextBlock (dryBuffer, 0, 4410);
    const auto wet = render (4410, 1);

    LFO lfo;
    lfo.setFrequency (5.0f);

    for (int k = 0; k < 4410; ++k)
    {
        // The tremolo depth is scaled by the current envelope value, so it shrinks as the release
        // falls.
        const float d = 1.0f * envelope.getNextSample() * 0.5f;
        const float factor = std::max (0.0f, lfo.getNextSample() * d + (1.0f - d));
        if (std::abs (dryBuffer.getSample (0, k)) > 1.0e-5f)
            ASSERT_NEAR (wet.getSample (0, k) / dryBuffer.getSample (0, k), factor, 1.0e-4f) << k;
    }
}

TEST_F (Voice, OneChannelGetsTheLeftGainAndNoChannelStillAdvances)
{
    VelorineVoice stereo;
    stereo.panGainLeft = voice.panGainLeft = 0.9f;
    stereo.panGainRight = voice.panGainRight = 0.3f;
    stereo.startNoteWithSeed (60, 100, seed);
    voice.startNoteWithSeed (60, 100, seed);

    juce::AudioBuffer<float> stereoBuffer (2, 256);
    stereoBuffer.clear();
    stereo.renderNextBlock (stereoBuffer, 0, 256);
    const auto mono = render (256, 1);

    // With one channel, the output equals the left channel of the stereo render.
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ (mono.getSample (0, k), stereoBuffer.getSample (0, k));

    stereo.renderNextBlock (stereoBuffer, 0, 256);
    // Zero channels write nothing, but the phases must still advance in step with the stereo
    // voice.
    render (256, 0);

    for (std::size_t i = 0; i < voice.oscillators.size(); ++i)
        EXPECT_EQ (voice.oscillators[i].phase, stereo.oscillators[i].phase);
}

TEST_F (Voice, NewSampleRateReachesEnvelopeTremoloAndOscillators)
{
    voice.startNoteWithSeed (60, 100, seed);
    voice.setSampleRate (96000.0);

    EXPECT_EQ (voice.sampleRate, 96000.0f);
    // Confirms the 5 Hz tremolo rate is recomputed for 96 kHz.
    EXPECT_EQ (voice.tremoloLFO.phaseIncrement, 5.0f * 6.2831855f / 96000.0f);

    for (const auto& oscillator : voice.oscillators)
        EXPECT_EQ (oscillator.sampleRate, 96000.0f);

    // The default 0.01 s attack now takes 960 samples.
    int attackSamples = 1;
    // Counts envelope samples until the attack reaches 1, with a cap of 2000 in case it never
    // does; 0.01 s * 96000 = 960.
    while (voice.adsr.getNextSample() < 1.0f && attackSamples < 2000)
        ++attackSamples;
    EXPECT_NEAR (attackSamples, 960, 1);
}
