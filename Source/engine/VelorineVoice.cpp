#include "VelorineVoice.h"
#include "DiagnosticLine.h"
#include "SineOfPhase.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sys/random.h>

namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr float twoToTheMinus32 = 2.3283064365386963e-10f;

    constexpr float unisonDetuneRangeCents = 7.0f;
    constexpr float mistuningRange = 2.0f;
    constexpr float mistuningScale = 0.001f;

    constexpr double fifthRatio = 1.4983070768766815;       // 2^(7/12)
    constexpr double majorThirdRatio = 1.2599210498948732;  // 2^(4/12)
    constexpr int lowestHarmonic = 2;
    constexpr int highestHarmonic = 8;

    // Raw MIDI velocity (up to 127) times these keeps seventeen summed partials well inside range.
    constexpr float velocityScale = 0.5f;
    constexpr float outputScale = 0.04f;
    constexpr float partialMixScale = 0.33333334f;
    constexpr float tremoloDepthScale = 0.5f;

    constexpr std::uint32_t envelopeTraceInterval = 4410;

    // Only reached when the kernel cannot hand out entropy at once (very early in boot): the clock
    // and the voice's address, spread by a 64-bit mixer, still give every note a seed of its own.
    std::uint32_t fallbackSeed (const void* salt) noexcept
    {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        auto x = static_cast<std::uint64_t> (ticks) ^ static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (salt));
        x += 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        x ^= x >> 31;
        return static_cast<std::uint32_t> (x >> 32);
    }

    // Runs at every note start on the audio thread, so it must neither block nor throw.
    std::uint32_t systemRandomSeed (const void* salt) noexcept
    {
        std::uint32_t seed = 0;

        if (getrandom (&seed, sizeof (seed), GRND_NONBLOCK) == static_cast<ssize_t> (sizeof (seed)))
            return seed;

        return fallbackSeed (salt);
    }

    double roundedToFloat (double value) noexcept
    {
        return static_cast<double> (static_cast<float> (value));
    }

    // A partial above the sample rate moves by more than a whole period per sample; the remainder
    // keeps its phase in range where the single subtraction would not.
    double wrappedPhase (double phase) noexcept
    {
        if (phase >= twoPi)
        {
            phase -= twoPi;

            if (phase >= twoPi)
                phase = std::fmod (phase, twoPi);
        }

        return phase;
    }

    // The oscillators are summed a stretch of samples at a time: long enough for their loops to run
    // in vector registers, short enough for every phase of the stretch to sit on the stack.
    constexpr int samplesPerStretch = 64;

    // Several oscillators step side by side, one in each lane of a vector register.
    using PhaseLanes = juce::dsp::SIMDRegister<double>;
    constexpr auto numLanes = PhaseLanes::size();
    constexpr auto registersPerPass = (static_cast<std::size_t> (VelorineVoice::numOscillators) + numLanes - 1) / numLanes;
    constexpr auto oscillatorsPerPass = registersPerPass * numLanes;
    using PhaseRows = double[oscillatorsPerPass][samplesPerStretch];

    // For increments below half a period one subtraction always brings the phase back into range.
    // Subtracting either a whole period or nothing, with no branch and no remainder, gives the same
    // phases as wrappedPhase does for them.
    void stepBelowHalfPeriod (double* phases, const double* increments, PhaseRows& rows, int numSamples) noexcept
    {
        const auto period = PhaseLanes::expand (twoPi);
        PhaseLanes phase[registersPerPass];
        PhaseLanes increment[registersPerPass];

        for (std::size_t r = 0; r < registersPerPass; ++r)
        {
            phase[r] = PhaseLanes::fromRawArray (phases + r * numLanes);
            increment[r] = PhaseLanes::fromRawArray (increments + r * numLanes);
        }

        for (int k = 0; k < numSamples; ++k)
        {
            for (std::size_t r = 0; r < registersPerPass; ++r)
            {
                for (std::size_t lane = 0; lane < numLanes; ++lane)
                    rows[r * numLanes + lane][k] = phase[r].get (lane);

                const auto next = phase[r] + increment[r];
                phase[r] = next - (period & PhaseLanes::greaterThanOrEqual (next, period));
            }
        }

        for (std::size_t r = 0; r < registersPerPass; ++r)
            phase[r].copyToRawArray (phases + r * numLanes);
    }

    void stepAnyIncrement (double* phases, const double* increments, std::size_t count, PhaseRows& rows, int numSamples) noexcept
    {
        for (int k = 0; k < numSamples; ++k)
        {
            for (std::size_t i = 0; i < count; ++i)
            {
                rows[i][k] = phases[i];
                phases[i] = wrappedPhase (phases[i] + increments[i]);
            }
        }
    }

    // Fills one row per oscillator with the phase of each sample of the stretch, stepped exactly as
    // a sample at a time would step it, and leaves each oscillator at the phase after the stretch.
    void stepPhases (VelorineVoice::Oscillator* group, std::size_t count, PhaseRows& rows, int numSamples) noexcept
    {
        // Lanes without an oscillator stand still at zero.
        alignas (sizeof (PhaseLanes)) double phases[oscillatorsPerPass] {};
        alignas (sizeof (PhaseLanes)) double increments[oscillatorsPerPass] {};
        bool allBelowHalfPeriod = true;

        for (std::size_t i = 0; i < count; ++i)
        {
            phases[i] = group[i].phase;
            increments[i] = group[i].frequency * twoPi / static_cast<double> (group[i].sampleRate);
            allBelowHalfPeriod = allBelowHalfPeriod && increments[i] < 0.5 * twoPi;
        }

        if (allBelowHalfPeriod)
            stepBelowHalfPeriod (phases, increments, rows, numSamples);
        else
            stepAnyIncrement (phases, increments, count, rows, numSamples);

        for (std::size_t i = 0; i < count; ++i)
            group[i].phase = phases[i];
    }

    float cycleFraction (double phase) noexcept
    {
        return static_cast<float> (phase / twoPi);
    }

    template <typename Shape>
    void addShape (const double* phases, float amplitude, float* sums, int numSamples, Shape shape) noexcept
    {
        for (int k = 0; k < numSamples; ++k)
            sums[k] += shape (phases[k]) * amplitude;
    }

    // The voice's hottest loop. Processors with wider vector registers take the second copy, which
    // holds four phases to a register instead of two; without fused multiply-adds both copies compute
    // the very same values.
    [[gnu::target_clones ("avx2", "default")]]
    void addSines (const double* phases, float amplitude, float* sums, int numSamples) noexcept
    {
        for (int k = 0; k < numSamples; ++k)
            sums[k] += SineOfPhase::of (phases[k]) * amplitude;
    }

    // Adds the oscillator's value at every phase of the row, scaled by its amplitude, to the sums.
    void addWaveform (int waveform, const double* phases, float amplitude, float* sums, int numSamples) noexcept
    {
        switch (waveform)
        {
            case VelorineVoice::sine:
                addSines (phases, amplitude, sums, numSamples);
                break;
            case VelorineVoice::saw:
                addShape (phases, amplitude, sums, numSamples, [] (double phase) { return 2.0f * cycleFraction (phase) - 1.0f; });
                break;
            case VelorineVoice::square:
                addShape (phases, amplitude, sums, numSamples, [] (double phase) { return cycleFraction (phase) < 0.5f ? 1.0f : -1.0f; });
                break;
            case VelorineVoice::triangle:
                addShape (phases, amplitude, sums, numSamples, [] (double phase) { return 4.0f * std::abs (cycleFraction (phase) - 0.5f) - 1.0f; });
                break;
            case VelorineVoice::pulse:
                addShape (phases, amplitude, sums, numSamples, [] (double phase) { return cycleFraction (phase) < 0.25f ? 1.0f : -1.0f; });
                break;
            default:
                addShape (phases, amplitude, sums, numSamples, [] (double) { return 0.0f; });
                break;
        }
    }
}

VelorineVoice::VelorineVoice()
{
    // A note start rebuilds the list on the audio thread; with its room taken here it never allocates.
    oscillators.reserve (static_cast<std::size_t> (numUnisonOscillators + numPartials));
    adsr.setParameters (envParams);
}

void VelorineVoice::startNote (int midiNoteNumber, int midiVelocity)
{
    startNoteWithSeed (midiNoteNumber, midiVelocity, systemRandomSeed (this));
}

void VelorineVoice::startNoteWithSeed (int midiNoteNumber, int midiVelocity, std::uint32_t seed)
{
    currentNote = midiNoteNumber;
    velocity = static_cast<float> (midiVelocity);
    isInRelease = false;
    frequency = 440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0);

    oscillators.clear();
    random.seed (seed);

    // Only the second and third unison oscillators are detuned; the others sound the note itself.
    detuneCents[0] = 0.0f;
    detuneCents[1] = nextUniform (-unisonDetuneRangeCents, unisonDetuneRangeCents);
    detuneCents[2] = nextUniform (-unisonDetuneRangeCents, unisonDetuneRangeCents);

    for (int i = 0; i < numUnison; ++i)
        appendOscillator (unisonFrequency (i), 1.0f, waveform);

    appendOscillator (roundedToFloat (frequency * 0.5), 0.7f, sine);
    appendMistunedPartial (frequency * fifthRatio, 0.5f);
    appendMistunedPartial (frequency + frequency, 0.4f);
    appendMistunedPartial (frequency * majorThirdRatio, 0.35f);
    appendMistunedPartial (frequency * 4.0, 0.25f);

    for (int harmonic = lowestHarmonic; harmonic <= highestHarmonic; ++harmonic)
        appendMistunedPartial (static_cast<double> (harmonic) * frequency, 0.3f / static_cast<float> (harmonic));

    tremoloLFO.setSampleRate (sampleRate);
    tremoloLFO.setFrequency (tremoloFrequency);
    tremoloLFO.reset();

    // No reset: a voice taken over while it sounds attacks from the level it has reached.
    adsr.setSampleRate (sampleRate);
    adsr.noteOn();
}

float VelorineVoice::nextUniform (float low, float high) noexcept
{
    return static_cast<float> (random()) * twoToTheMinus32 * (high - low) + low;
}

double VelorineVoice::unisonFrequency (int index) const noexcept
{
    if (index >= numUnisonOscillators)
        return roundedToFloat (frequency);

    const float cents = detuneCents[static_cast<std::size_t> (index)] * detuneAmount;
    return roundedToFloat (frequency * std::pow (2.0, static_cast<double> (cents) / 1200.0));
}

void VelorineVoice::appendOscillator (double oscillatorFrequency, float amplitude, int oscillatorWaveform)
{
    const auto startPhase = static_cast<double> (nextUniform (0.0f, LFO::twoPi));
    oscillators.push_back ({ oscillatorFrequency, startPhase, sampleRate, amplitude, oscillatorWaveform });
}

void VelorineVoice::appendMistunedPartial (double nominalFrequency, float amplitude)
{
    const float mistuning = nextUniform (-mistuningRange, mistuningRange) * mistuningScale + 1.0f;
    const float tuned = static_cast<float> (nominalFrequency) * mistuning;
    appendOscillator (static_cast<double> (tuned), amplitude, sine);
}

void VelorineVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    tremoloLFO.setFrequency (tremoloFrequency);

    const float divisor = oscillators.empty() ? 1.0f : static_cast<float> (oscillators.size());
    const float gain = velocity * velocityScale * level * outputScale * partialMixScale;
    const float gainPerOscillator = gain / divisor;

    const int numChannels = outputBuffer.getNumChannels();
    float* left = numChannels > 0 ? outputBuffer.getWritePointer (0) : nullptr;
    float* right = numChannels > 1 ? outputBuffer.getWritePointer (1) : nullptr;

    // The block's voice-samples are counted at once; each sample still knows its own count.
    auto voiceSampleCount = debugCounter.fetch_add (static_cast<std::uint32_t> (std::max (0, numSamples)),
                                                    std::memory_order_relaxed);
    float sums[samplesPerStretch];

    for (int stretchStart = 0; stretchStart < numSamples; stretchStart += samplesPerStretch)
    {
        const int stretchLength = std::min (samplesPerStretch, numSamples - stretchStart);
        sumOscillators (sums, stretchLength);

        for (int k = 0; k < stretchLength; ++k)
        {
            const float lfoValue = tremoloLFO.getNextSample();
            float sample = sums[k] * gainPerOscillator;
            const float envelope = adsr.getNextSample();

            if (tremoloEnabled)
                sample = applyTremolo (sample, lfoValue, envelope);

            traceEnvelope (envelope, ++voiceSampleCount);

            const float output = envelope * sample;
            const int index = startSample + stretchStart + k;

            if (left != nullptr)
                left[index] += panGainLeft * output;

            if (right != nullptr)
                right[index] += output * panGainRight;
        }
    }

    if (! adsr.isActive())
    {
        writeDiagnosticLine ("Envelope finished, clearing voice for note ", currentNote);
        free();
    }
}

// Every sum starts at zero and takes the oscillators in list order, as a sample-by-sample loop would.
void VelorineVoice::sumOscillators (float* sums, int numSamples) noexcept
{
    std::fill_n (sums, numSamples, 0.0f);
    PhaseRows phases;

    for (std::size_t first = 0; first < oscillators.size(); first += oscillatorsPerPass)
    {
        const auto count = std::min (oscillatorsPerPass, oscillators.size() - first);
        auto* group = oscillators.data() + first;
        stepPhases (group, count, phases, numSamples);

        for (std::size_t i = 0; i < count; ++i)
            addWaveform (group[i].waveform, phases[i], group[i].amplitude, sums, numSamples);
    }
}

// The gain swings between 1 - 2d and 1 with the halved depth d; in the release the depth shrinks
// with the envelope, so the tail fades out smoothly instead of pulsing.
float VelorineVoice::applyTremolo (float sample, float lfoValue, float envelope) const noexcept
{
    float depth = tremoloDepth;

    if (isInRelease)
        depth *= envelope;

    depth *= tremoloDepthScale;
    return sample * std::max (0.0f, lfoValue * depth + (1.0f - depth));
}

void VelorineVoice::traceEnvelope (float envelope, std::uint32_t voiceSampleCount) const
{
    if (voiceSampleCount % envelopeTraceInterval == 0)
        writeDiagnosticLine ("Note ", currentNote, " envelope: ", envelope, ", isActive: ", adsr.isActive(),
                             ", isInRelease: ", isInRelease, ", releaseTime: ", envParams.release, "s");
}

void VelorineVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        writeDiagnosticLine ("Starting release phase with ", envParams.release, "s release time");
        adsr.noteOff();
        isInRelease = true;
        lastReleaseTime = envParams.release;
        return;
    }

    writeDiagnosticLine ("Force stopping voice immediately");
    adsr.reset();
    free();
}

void VelorineVoice::free() noexcept
{
    isInRelease = false;
    currentNote = -1;
    velocity = 0.0f;
    oscillators.clear();
}

void VelorineVoice::setSampleRate (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);

    adsr.setSampleRate (newSampleRate);
    adsr.setParameters (envParams);

    tremoloLFO.setSampleRate (newSampleRate);
    tremoloLFO.setFrequency (tremoloFrequency);

    for (auto& oscillator : oscillators)
        oscillator.sampleRate = sampleRate;
}

void VelorineVoice::setWaveform (int newWaveform) noexcept
{
    // A held note's sine partials take the new waveform too, until the voice's next note start.
    waveform = newWaveform;

    for (auto& oscillator : oscillators)
        oscillator.waveform = newWaveform;
}

void VelorineVoice::setDetuneAmount (float newDetuneAmount) noexcept
{
    detuneAmount = newDetuneAmount;

    if (isFree() || oscillators.empty())
        return;

    const auto numRetuned = std::min (static_cast<std::size_t> (numUnison), oscillators.size());

    for (std::size_t i = 0; i < numRetuned; ++i)
        oscillators[i].frequency = unisonFrequency (static_cast<int> (i));
}

void VelorineVoice::setTremoloFrequency (float newFrequency) noexcept
{
    // The voice keeps the value as set; only its LFO holds to the lowest rate.
    tremoloFrequency = newFrequency;
    tremoloLFO.setFrequency (newFrequency);
}

void VelorineVoice::applyEnvelopeParameters() noexcept
{
    adsr.setParameters (envParams);
}
