#include "FDNReverb.h"

#include <cmath>

namespace
{
    constexpr float dampingResonance = 0.3f;
    constexpr float decayTarget = 0.001f; // the level a tail has fallen to after the decay time

    constexpr float ownChannelShare = 0.7f;
    constexpr float otherChannelShare = 0.3f;
    constexpr float inputGain = 0.3f;
    constexpr float sideShare = 0.25f;
    constexpr float feedbackScale = 0.2f;
    constexpr float outputGain = 0.5f;
}

FDNReverb::FDNReverb()
{
    for (auto delay : lineDelays)
    {
        auto* line = delayLines.add (new Line (2 * delay));
        line->setDelay ((float) delay);
    }
}

void FDNReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    // The network is one signal whatever the bus: only channel 0 of the lines and of the damping
    // state is ever used, so one channel is all they are given.
    auto networkSpec = spec;
    networkSpec.numChannels = 1;

    for (auto* line : delayLines)
        line->prepare (networkSpec);

    dampingFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    dampingFilter.setResonance (dampingResonance);
    dampingFilter.prepare (networkSpec);

    // Keeps a cutoff set for a higher rate below the new Nyquist frequency until the next
    // setDampingFrequency.
    dampingFilter.setCutoffFrequency (limitedDampingFrequency (dampingFilter.getCutoffFrequency()));

    reset();
    isPrepared = true;
}

void FDNReverb::reset()
{
    for (auto* line : delayLines)
        line->reset();

    dampingFilter.reset();
}

void FDNReverb::setDecayTime (float seconds)
{
    decayTime = (! std::isfinite (seconds) || seconds < lowestDecayTime) ? lowestDecayTime
                                                                          : juce::jmin (highestDecayTime, seconds);

    // The gain uses the rate in force now; preparation sets the decay again after a rate change.
    feedbackGain = (float) std::pow ((double) decayTarget, 1.0 / ((double) decayTime * sampleRate));
}

void FDNReverb::setDampingFrequency (float hz)
{
    dampingFilter.setCutoffFrequency (limitedDampingFrequency (hz));
}

void FDNReverb::process (juce::AudioBuffer<float>& buffer, float mix) noexcept
{
    const auto numChannels = buffer.getNumChannels();

    if (! isPrepared || numChannels == 0)
        return;

    // Every frame's wet output depends only on that frame's input and on earlier frames, so the
    // mix happens in place, frame by frame, with no copy of the block.
    const auto dryShare = 1.0f - mix;
    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto dryLeft = left[i];
        const auto dryRight = right != nullptr ? right[i] : dryLeft;
        const auto wet = processFrame (dryLeft, dryRight);

        left[i] = dryShare * dryLeft + mix * wet.left;

        if (right != nullptr)
            right[i] = dryShare * dryRight + mix * wet.right;

        for (int ch = 2; ch < numChannels; ++ch)
        {
            auto& sample = buffer.getWritePointer (ch)[i];
            sample = dryShare * sample + mix * sample;
        }
    }
}

FDNReverb::StereoFrame FDNReverb::processFrame (float left, float right) noexcept
{
    const auto inLeft = ownChannelShare * left + otherChannelShare * right;
    const auto inRight = otherChannelShare * left + ownChannelShare * right;
    const auto mid = (inLeft + inRight) * 0.5f;
    const auto side = (inLeft - inRight) * 0.5f;

    float d[numLines];

    for (int k = 0; k < numLines; ++k)
        d[k] = delayLines.getUnchecked (k)->popSample (0);

    // Rows of the order-4 Hadamard pattern, each with its sign on the side signal.
    const float feedback[numLines] = { d[0] + d[1] + d[2] + d[3],
                                       d[0] - d[1] + d[2] - d[3],
                                       d[0] + d[1] - d[2] - d[3],
                                       d[0] - d[1] - d[2] + d[3] };
    constexpr float sideSigns[numLines] = { -1.0f, 1.0f, -1.0f, 1.0f };

    for (int k = 0; k < numLines; ++k)
    {
        const auto x = inputGain * (mid + sideSigns[k] * sideShare * side)
                       + feedback[k] * feedbackScale * feedbackGain;
        delayLines.getUnchecked (k)->pushSample (0, dampingFilter.processSample (0, x));
    }

    return { feedback[2] * outputGain, feedback[1] * outputGain };
}

float FDNReverb::limitedDampingFrequency (float hz) const noexcept
{
    if (! std::isfinite (hz) || hz < lowestDampingFrequency)
        return lowestDampingFrequency;

    return juce::jmin ((float) (sampleRate * highestDampingFrequencyPerSampleRate), hz);
}
