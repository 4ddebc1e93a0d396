/*
 * Filters each prepared channel through its own biquad, with all channels sharing one coefficient
 * set. prepare fixes the rate and channel count, clamps the kept cutoff and snaps both smoothers
 * to their values. The setters only move the smoothers' targets. While either smoother still
 * moves, process runs one sample at a time and rebuilds the coefficients before any sample whose
 * values changed. Otherwise it filters the whole block in one call.
 */
#include "VelorineFilter.h"

#include <cmath>

void VelorineFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;

    channelFilters.prepare (spec);

    // A cutoff kept from a higher rate can lie above the new Nyquist frequency, where the design
    // turns unstable for the whole glide down to the new target.
    cutoff = limitedCutoff (cutoff);

    // For example, 0.02 s at 48000 Hz gives 960 steps, so a new target is reached after 960
    // samples.
    const auto glideSteps = (int) (glideSeconds * sampleRate);
    cutoffSmoother.reset (glideSteps);
    resonanceSmoother.reset (glideSteps);
    // Setting current and target together leaves nothing to glide, so processing right after
    // prepare takes the whole-block path.
    cutoffSmoother.setCurrentAndTargetValue (cutoff);
    resonanceSmoother.setCurrentAndTargetValue (resonance);

    updateCoefficients();
}

void VelorineFilter::setCutoffFrequency (float hz)
{
    // At 48000 Hz, 30000 becomes 21600 and 5 becomes 20.
    cutoffSmoother.setTargetValue (limitedCutoff (hz));
}

void VelorineFilter::setResonance (float q)
{
    // NaN, infinities and values below 0.1 become 0.1; values above 20 become 20.
    const auto value = (! std::isfinite (q) || q < lowestResonance) ? lowestResonance
                                                                     : juce::jmin (highestResonance, q);
    resonanceSmoother.setTargetValue (value);
}

void VelorineFilter::setType (int newType)
{
    if (newType == type)
        return;

    type = newType;
    updateCoefficients();
}

void VelorineFilter::setEnabled (bool shouldBeEnabled) noexcept
{
    enabled = shouldBeEnabled;
}

void VelorineFilter::updateCoefficients() noexcept
{
    // Without a rate the previous coefficients stay as they are.
    if (sampleRate <= 0.0)
        return;

    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    // Every channel's filter reads this one set, so one assignment retunes all channels.
    auto& shared = *channelFilters.state;

    switch (type)
    {
        case lowPass:  shared = Design::makeLowPass  (sampleRate, cutoff, resonance); break;
        case highPass: shared = Design::makeHighPass (sampleRate, cutoff, resonance); break;
        case bandPass: shared = Design::makeBandPass (sampleRate, cutoff, resonance); break;
        case notch:    shared = Design::makeNotch    (sampleRate, cutoff, resonance); break;
        // An unknown type keeps the previous response.
        default: break;
    }
}

void VelorineFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! enabled)
        return;

    // Channels beyond those prepared have no filter of their own and pass unchanged.
    const auto channels = (size_t) juce::jmin (buffer.getNumChannels(), numChannels);
    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, channels);

    // The choice is made once per block: a glide that ends inside it leaves the rest of the block
    // in the sample-by-sample path.
    if (isGliding())
        processGliding (block);
    else
        channelFilters.process (juce::dsp::ProcessContextReplacing<float> (block));
}

float VelorineFilter::highestCutoff() const noexcept
{
    // At 44100 Hz this gives 19845 Hz, safely under the 22050 Hz Nyquist frequency.
    return (float) (sampleRate * highestCutoffPerSampleRate);
}

float VelorineFilter::limitedCutoff (float hz) const noexcept
{
    if (! std::isfinite (hz) || hz < lowestCutoff)
        return lowestCutoff;

    return juce::jmin (highestCutoff(), hz);
}

bool VelorineFilter::isGliding() const noexcept
{
    return cutoffSmoother.isSmoothing() || resonanceSmoother.isSmoothing();
}

void VelorineFilter::processGliding (juce::dsp::AudioBlock<float> block) noexcept
{
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        auto advanced = false;

        if (cutoffSmoother.isSmoothing())
        {
            cutoff = cutoffSmoother.getNextValue();
            advanced = true;
        }

        if (resonanceSmoother.isSmoothing())
        {
            resonance = resonanceSmoother.getNextValue();
            advanced = true;
        }

        // One smoother can finish while the other still moves, so the coefficients are rebuilt
        // only on a sample where a value changed.
        if (advanced)
            updateCoefficients();

        auto frame = block.getSubBlock (i, 1);
        channelFilters.process (juce::dsp::ProcessContextReplacing<float> (frame));
    }
}
