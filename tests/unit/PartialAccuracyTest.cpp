/*
 * Checks the accuracy of the voice's oscillators. The first test compares SineOfPhase::of with the
 * standard library's double sine rounded to float, over millions of phases, and measures the gap
 * in single-precision steps. The rest builds a ReferenceVoice, a copy of a started VelorineVoice
 * that renders each sample straight from the definition. Both voices render the same uneven block
 * lengths with a release half-way through. Oscillator phases must match exactly after every block,
 * non-sine shapes must give bit-exact output, and sine cases must stay within 2e-7.
 */
#include "engine/SineOfPhase.h"
#include "engine/VelorineVoice.h"
#include "StandardOutputCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>

namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double pi = 3.141592653589793;

    // Distance in single-precision steps: consecutive floats map to consecutive integers, across
    // zero as well.
    std::int64_t stepsBetween (float a, float b)
    {
        // Negative floats have the sign bit set and grow in magnitude as their bits grow, so they
        // map to INT32_MIN minus their bits. Both zeros then become 0, and the smallest positive
        // and negative subnormals become 1 and -1, two steps apart. The 64-bit results keep the
        // subtraction from overflowing.
        const auto ordered = [] (float value)
        {
            std::int32_t bits;
            std::memcpy (&bits, &value, sizeof (bits));
            return bits < 0 ? std::int64_t { std::numeric_limits<std::int32_t>::min() } - bits : std::int64_t { bits };
        };

        return std::abs (ordered (a) - ordered (b));
    }

    struct SineCheck
    {
        void operator() (double phase)
        {
            // The reference is the double sine rounded to float, so an exact check means the two
            // floats are identical.
            const float expected = static_cast<float> (std::sin (phase));
            const float actual = SineOfPhase::of (phase);
            const auto steps = stepsBetween (actual, expected);

            ++checked;
            exact += steps == 0 ? 1 : 0;

            if (steps > worstSteps)
            {
                worstSteps = steps;
                worstPhase = phase;
            }
        }

        std::int64_t checked = 0;
        std::int64_t exact = 0;
        std::int64_t worstSteps = 0;
        double worstPhase = 0.0;
    };
}

TEST (PartialSine, WithinOneSinglePrecisionStepOfTheLibrarySineOverMillionsOfPhases)
{
    SineCheck check;

    // A fixed seed makes every run check the same three million phases.
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> anyPhase (0.0, twoPi);

    for (int i = 0; i < 3'000'000; ++i)
        check (anyPhase (random));

    // Start phases as a note draws them, single-precision values from 0 up to 2π: every 1024th.
    for (std::uint32_t bits = 0;; bits += 1024)
    {
        float phase;
        // Positive float bit patterns grow with their values, so stepping the bits by 1024 walks
        // upward from the subnormals. 6.2831855f is the float just above 2π, so the walk stops
        // there.
        std::memcpy (&phase, &bits, sizeof (phase));

        if (phase >= 6.2831855f)
            break;

        check (static_cast<double> (phase));
    }

    // Where the sine folds, and where it is tiny: thousands of neighbouring doubles on each side.
    for (const double centre : { 0.0, 0.5 * pi, pi, 1.5 * pi, twoPi })
    {
        double below = centre;
        double above = centre;

        // Only phases in [0, 2π) are checked; the walks below zero and past 2π go on without
        // checks.
        for (int i = 0; i < 20'000; ++i)
        {
            if (below >= 0.0 && below < twoPi)
                check (below);
            if (above >= 0.0 && above < twoPi)
                check (above);

            below = std::nextafter (below, -1.0);
            above = std::nextafter (above, 10.0);
        }
    }

    // Phases just above zero across many magnitudes, where only relative precision counts.
    for (double phase = 1.0e-300; phase < 1.0; phase *= 1.01)
        check (phase);

    // The geometric sweep adds about 69,400 phases, since 1e-300 × 1.01^n reaches 1 near n =
    // ln(1e300)/ln(1.01).
    EXPECT_GT (check.checked, 3'000'000);
    // At most one step anywhere; on failure the worst phase is printed.
    EXPECT_LE (check.worstSteps, 1) << "at phase " << check.worstPhase;

    // Nearly always the very same value.
    EXPECT_GT (static_cast<double> (check.exact) / static_cast<double> (check.checked), 0.9999);
}

namespace
{
    // The voice's output worked out a sample at a time, straight from the definition, on a twin
    // of the voice made before the render: the library's double-precision sine, the phase advance
    // with its division in every sample, the framework's envelope and the tremolo LFO.
    class ReferenceVoice
    {
    public:
        // The twin is a copy, so the reference starts from the same oscillators, phases, envelope
        // and LFO as the original without changing it.
        explicit ReferenceVoice (const VelorineVoice& original) : twin (original) {}

        void render (juce::AudioBuffer<float>& buffer, int numSamples)
        {
            // The LFO frequency is set from the stored value at the start of every block.
            twin.tremoloLFO.setFrequency (twin.tremoloFrequency);

            // An empty oscillator list divides by 1, so a voice with no oscillators sums to 0
            // instead of dividing by zero.
            const float divisor = twin.oscillators.empty() ? 1.0f : static_cast<float> (twin.oscillators.size());
            const float gain = twin.velocity * 0.5f * twin.level * 0.04f * 0.33333334f;

            for (int k = 0; k < numSamples; ++k)
            {
                const float lfoValue = twin.tremoloLFO.getNextSample();
                float sum = 0.0f;

                for (auto& oscillator : twin.oscillators)
                {
                    sum += valueOf (oscillator) * oscillator.amplitude;
                    // The increment, division included, is recomputed in double precision in every
                    // sample.
                    oscillator.phase += oscillator.frequency * twoPi / static_cast<double> (oscillator.sampleRate);

                    if (oscillator.phase >= twoPi)
                    {
                        oscillator.phase -= twoPi;

                        // A partial above the sample rate advances more than 2π per sample, so one
                        // subtraction may not be enough. For example, at 48 kHz a 60 kHz partial
                        // advances 2.5π: from 1.9π the phase reaches 4.4π, subtracting gives 2.4π,
                        // and fmod brings it to 0.4π.
                        if (oscillator.phase >= twoPi)
                            oscillator.phase = std::fmod (oscillator.phase, twoPi);
                    }
                }

                // Gain over divisor is worked out first and then applied to the sum.
                float sample = sum * (gain / divisor);
                const float envelope = twin.adsr.getNextSample();

                if (twin.tremoloEnabled)
                {
                    float depth = twin.tremoloDepth;
                    // In release the depth shrinks with the envelope; then it is halved and the
                    // factor is floored at 0. For example, depth 0.7 outside release becomes 0.35,
                    // so LFO values of -1 and 1 scale the sample by 0.3 and 1.0.
                    if (twin.isInRelease)
                        depth *= envelope;
                    depth *= 0.5f;
                    sample *= std::max (0.0f, lfoValue * depth + (1.0f - depth));
                }

                const float output = envelope * sample;
                // The output is added into the buffer, so callers clear it first; each channel
                // gets the output times its pan gain.
                buffer.getWritePointer (0)[k] += twin.panGainLeft * output;
                buffer.getWritePointer (1)[k] += output * twin.panGainRight;
            }
        }

        // Releases with tail-off, the same call the test makes on the real voice.
        void release() { twin.stopNote (0.0f, true); }

        const std::vector<VelorineVoice::Oscillator>& oscillators() const { return twin.oscillators; }

    private:
        static float valueOf (const VelorineVoice::Oscillator& oscillator)
        {
            // t is the phase as a fraction of the cycle, in float. At t = 0.25 the saw gives -0.5,
            // the square gives 1, the pulse gives -1 because it is high only below 0.25, and the
            // triangle gives 0.
            const auto t = static_cast<float> (oscillator.phase / twoPi);

            switch (oscillator.waveform)
            {
                case VelorineVoice::sine:     return static_cast<float> (std::sin (oscillator.phase));
                case VelorineVoice::saw:      return 2.0f * t - 1.0f;
                case VelorineVoice::square:   return t < 0.5f ? 1.0f : -1.0f;
                case VelorineVoice::triangle: return 4.0f * std::abs (t - 0.5f) - 1.0f;
                case VelorineVoice::pulse:    return t < 0.25f ? 1.0f : -1.0f;
                // Any other waveform number is silent, which the case using 9 relies on.
                default:                      return 0.0f;
            }
        }

        VelorineVoice twin;
    };

    class PartialWaveforms : public testing::Test
    {
    protected:
        // A fixed seed makes the note's start draw the same values in every run.
        static constexpr std::uint32_t seed = 424242;

        // Block lengths on both sides of the voice's internal stretches, and one of no samples.
        static constexpr int blockLengths[] = { 1, 63, 64, 65, 0, 127, 512, 1000, 7 };

        void start (int note, int waveform)
        {
            // Attack, decay, sustain, release. A 3 ms attack is 144 samples at 48 kHz, so the 193
            // samples before the release cover the attack and the start of the decay.
            voice.envParams = { 0.003f, 0.02f, 0.6f, 0.05f };
            voice.applyEnvelopeParameters();
            voice.tremoloDepth = 0.7f;
            voice.setSampleRate (48000.0);
            voice.startNoteWithSeed (note, 113, seed);
            voice.setWaveform (waveform);
        }

        // Renders the voice and its reference block by block, the note released half-way, and
        // hands every pair of blocks to the comparison.
        template <typename Compare>
        void renderBothWays (Compare&& compare)
        {
            // The reference is made before any render, so it starts from the exact state the voice
            // is in.
            ReferenceVoice reference (voice);
            int blockIndex = 0;

            for (const int length : blockLengths)
            {
                // Buffers hold at least one sample even for the zero-length block. They are
                // cleared because both renders add into them.
                juce::AudioBuffer<float> actual (2, std::max (length, 1));
                juce::AudioBuffer<float> expected (2, std::max (length, 1));
                actual.clear();
                expected.clear();

                // The sixth block, 127 samples long, starts the release on both voices.
                if (blockIndex++ == 5)
                {
                    voice.stopNote (0.0f, true);
                    reference.release();
                }

                const auto before = voice.oscillators;
                voice.renderNextBlock (actual, 0, length);
                reference.render (expected, length);

                // Phases must match bit for bit after each block, so the voice's phase advance
                // must round exactly like the reference's per-sample division.
                ASSERT_EQ (voice.oscillators.size(), before.size());

                for (std::size_t i = 0; i < before.size(); ++i)
                    ASSERT_EQ (voice.oscillators[i].phase, reference.oscillators()[i].phase) << "oscillator " << i;

                compare (actual, expected, length);
            }
        }

        struct Case { const char* name; int note; int waveform; };

        // Plays each case's note in its waveform through renderBothWays.
        template <typename Compare>
        void renderEveryCase (std::initializer_list<Case> cases, Compare&& compare)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.name);
                start (c.note, c.waveform);
                renderBothWays (compare);
            }
        }

        StandardOutputCapture output;
        VelorineVoice voice;
    };
}

TEST_F (PartialWaveforms, EveryShapeOtherThanTheSineIsBitExact)
{
    // Every sample of both channels must be identical. Note 127 has partials past the sample rate,
    // which exercises the wrap through fmod.
    renderEveryCase ({ { "saw", 60, VelorineVoice::saw },
                       { "square", 45, VelorineVoice::square },
                       { "triangle", 72, VelorineVoice::triangle },
                       { "pulse", 33, VelorineVoice::pulse },
                       { "no known shape", 60, 9 },
                       { "saw with partials beyond the sample rate", 127, VelorineVoice::saw } },
                     [] (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, int length)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < length; ++k)
                ASSERT_EQ (actual.getSample (channel, k), expected.getSample (channel, k)) << "channel " << channel << ", sample " << k;
    });
}

TEST_F (PartialWaveforms, SinesFollowTheLibrarySineAndTheirPhasesStayExact)
{
    // A partial one step away from the library's sine moves the output by some 1e-8 at most;
    // a wrong sine would move it by thousands of times that.
    renderEveryCase ({ { "saw unison over sine partials", 57, VelorineVoice::saw },
                       { "sines only", 69, VelorineVoice::sine },
                       { "sines beyond the sample rate", 126, VelorineVoice::sine } },
                     [] (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, int length)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < length; ++k)
                ASSERT_NEAR (actual.getSample (channel, k), expected.getSample (channel, k), 2.0e-7f)
                    << "channel " << channel << ", sample " << k;
    });
}
