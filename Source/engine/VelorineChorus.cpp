/*
 * Runs the chorus on each block in four steps. makeRoomFor grows the scratch buffers if the block
 * is longer than the one prepared for. fillModulation draws the two LFO sweeps. delayChannel runs
 * each of up to two channels through its delay line at the swept delay, writing into the wet
 * buffer. mixInto then blends wet and dry in place using the gliding mix share. prepare must run
 * first, because it sizes the lines and buffers and sets the glide length from the sample rate.
 * The setters clamp and store their values, and pass them on to the LFO and smoother only once
 * prepared.
 */
#include "VelorineChorus.h"

#include <cmath>

namespace
{
    constexpr float targetTolerance = 1.0e-6f;
    constexpr int leftSweep = 0;
    constexpr int rightSweep = 1;

    // Grows the buffer to cover the given size in both directions; it never shrinks, so after
    // the largest block it is never touched again.
    void growToAtLeast (juce::AudioBuffer<float>& buffer, int channels, int numSamples)
    {
        // The resize discards old content and reuses existing storage where it is large enough;
        // the contents are scratch and are rewritten every block.
        if (buffer.getNumChannels() < channels || buffer.getNumSamples() < numSamples)
            buffer.setSize (juce::jmax (channels, buffer.getNumChannels()),
                            juce::jmax (numSamples, buffer.getNumSamples()),
                            false, false, true);
    }
}

//==============================================================================
void VelorineChorus::DelayLine::prepare (double newSampleRate, float maxDelayMs)
{
    sampleRate = newSampleRate;

    // One sample more than the longest delay: at 48 kHz, 50 ms gives ceil (2400) + 1 = 2401
    // samples.
    const auto length = (int) std::ceil (sampleRate * (double) maxDelayMs / 1000.0) + 1;

    if (buffer.getNumSamples() < length)
        buffer.setSize (1, length);

    reset();
}

void VelorineChorus::DelayLine::reset() noexcept
{
    buffer.clear();
    writePosition = 0;
}

float VelorineChorus::DelayLine::pushAndRead (float input, float delayMs) noexcept
{
    auto* samples = buffer.getWritePointer (0);
    const auto length = buffer.getNumSamples();
    const auto samplesPerSecond = (float) sampleRate;

    // The input is written before the read, so a delay of zero would return that same input.
    samples[writePosition] = input;

    // The delay in samples is subtracted from the write index and wrapped once. With a 2401-sample
    // line, write index 100 and 19 ms at 48 kHz (912 samples), the read position is 100 - 912 +
    // 2401 = 1589.
    auto readPosition = (float) writePosition - delayMs * samplesPerSecond * 0.001f;

    if (readPosition < 0.0f)
        readPosition += (float) length;
    else if (readPosition >= (float) length)
        readPosition -= (float) length;

    // The wrap above can land exactly on the length, which the modulo folds back to the start.
    const auto whole = (int) readPosition;
    const auto i0 = whole % length;
    const auto i1 = (i0 + 1) % length;
    // The fraction weights the later sample i1, so the result is a linear blend of the two stored
    // samples on either side of the read position.
    const auto fraction = readPosition - (float) whole;

    writePosition = (writePosition + 1) % length;

    return (1.0f - fraction) * samples[i0] + fraction * samples[i1];
}

//==============================================================================
void VelorineChorus::Smoother::reset (int numSteps) noexcept
{
    stepsToTarget = numSteps;
    // Jumps straight to the target and ends any glide. The step count applies to every later
    // retarget.
    currentValue = targetValue;
    countdown = 0;
}

void VelorineChorus::Smoother::setTargetValue (float newTarget) noexcept
{
    // A target within the tolerance of the current one is ignored, so setting the same value again
    // does not restart the glide.
    if (std::abs (newTarget - targetValue) <= targetTolerance)
        return;

    targetValue = newTarget;
    countdown = stepsToTarget;

    if (countdown > 0)
        step = (newTarget - currentValue) / (float) countdown;
    else
        currentValue = newTarget;
}

float VelorineChorus::Smoother::getNextValue() noexcept
{
    if (countdown <= 0)
        return targetValue;

    // The last step is not replaced by the target; the target is returned from the next call.
    currentValue += step;
    --countdown;
    return currentValue;
}

//==============================================================================
void VelorineChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;

    lfo.setSampleRate (sampleRate);
    lfo.setFrequency (rate);

    delayLeft.prepare (sampleRate, delayLineMs);
    delayRight.prepare (sampleRate, delayLineMs);

    const auto blockSize = (int) spec.maximumBlockSize;
    wetBuffer.setSize (numChannels, blockSize);
    modulation.setSize (numDelayLines, blockSize);

    // The glide lasts a fixed time, so its step count follows the rate: 0.05 s at 48 kHz is 2400
    // steps. The reset snaps to the previous target, and the stored mix then becomes the new
    // target.
    mixSmoother.reset ((int) (sampleRate * mixGlideSeconds));
    mixSmoother.setTargetValue (mix);

    reset();
    isPrepared = true;
}

void VelorineChorus::reset() noexcept
{
    lfo.reset();
    delayLeft.reset();
    delayRight.reset();
    wetBuffer.clear();
}

void VelorineChorus::setDepth (float newDepth) noexcept
{
    depth = (! std::isfinite (newDepth) || newDepth < 0.0f) ? 0.0f : juce::jmin (1.0f, newDepth);
}

void VelorineChorus::setRate (float newRate) noexcept
{
    rate = (! std::isfinite (newRate) || newRate < lowestRate) ? lowestRate : juce::jmin (highestRate, newRate);

    // Before preparation the LFO has no real sample rate; prepare applies the stored rate once the
    // sample rate is known.
    if (isPrepared)
        lfo.setFrequency (rate);
}

void VelorineChorus::setMix (float newMix) noexcept
{
    mix = (! std::isfinite (newMix) || newMix < 0.0f) ? 0.0f : juce::jmin (1.0f, newMix);

    // Likewise, prepare hands the stored mix to the smoother once the glide length is known.
    if (isPrepared)
        mixSmoother.setTargetValue (mix);
}

void VelorineChorus::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // A share this small would be inaudible: the LFO, the lines and the glide stand still.
    if (! isPrepared || mix <= silentMix)
        return;

    const auto numSamples = buffer.getNumSamples();
    // At most two channels are processed, and never more than were prepared; a mono bus uses only
    // the left line.
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels, numDelayLines);

    makeRoomFor (channels, numSamples);
    fillModulation (numSamples);

    for (int ch = 0; ch < channels; ++ch)
        delayChannel (ch, buffer);

    mixInto (buffer, channels);
}

void VelorineChorus::makeRoomFor (int channels, int numSamples)
{
    // Only a block longer than the one announced at preparation reaches an allocation.
    growToAtLeast (wetBuffer, channels, numSamples);
    growToAtLeast (modulation, numDelayLines, numSamples);
}

void VelorineChorus::fillModulation (int numSamples) noexcept
{
    // Both sweeps are drawn whatever the channel count, so the LFO runs the same in mono.
    auto* left = modulation.getWritePointer (leftSweep);
    auto* right = modulation.getWritePointer (rightSweep);

    for (int i = 0; i < numSamples; ++i)
    {
        // The left sweep reads the current phase. The right sweep reads after the phase has moved
        // on, a quarter period ahead of the following sample.
        left[i] = lfo.getNextSample();
        right[i] = lfo.getQuadratureSample();
    }
}

void VelorineChorus::delayChannel (int channel, const juce::AudioBuffer<float>& buffer) noexcept
{
    // Channel 0 uses the left line and sweep, and channel 1 the right ones.
    auto& line = channel == 0 ? delayLeft : delayRight;
    const auto* sweep = modulation.getReadPointer (channel == 0 ? leftSweep : rightSweep);
    const auto* input = buffer.getReadPointer (channel);
    auto* wet = wetBuffer.getWritePointer (channel);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        wet[i] = line.pushAndRead (input[i], delayMsFor (sweep[i]));
}

void VelorineChorus::mixInto (juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    float* out[numDelayLines] = {};
    const float* wet[numDelayLines] = {};

    for (int ch = 0; ch < channels; ++ch)
    {
        out[ch] = buffer.getWritePointer (ch);
        wet[ch] = wetBuffer.getReadPointer (ch);
    }

    // One glide step per frame, shared by its channels.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Each frame advances the glide once, so a glide takes the same number of frames whatever
        // the channel count.
        const auto m = mixSmoother.getNextValue();

        for (int ch = 0; ch < channels; ++ch)
            out[ch][i] = wet[ch][i] * m + out[ch][i] * (1.0f - m);
    }
}

float VelorineChorus::delayMsFor (float sweep) const noexcept
{
    // With depth 0.5 and a sweep of 1, the delay is 0.5 × 8 × 1 + 15 = 19 ms. A depth of 0 holds
    // it at the 15 ms centre.
    const auto ms = depth * sweepMs * sweep + centreDelayMs;
    return ms < shortestDelayMs ? shortestDelayMs : juce::jmin (longestDelayMs, ms);
}
