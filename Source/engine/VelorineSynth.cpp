#include "VelorineSynth.h"
#include "DiagnosticLine.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float pi = 3.1415927f;
    constexpr float stereoSpread = 1.2f;
    constexpr float leftmostPan = -0.6f;

    // A release time that moves by more than this while a voice releases starts its fade again
    // from the current level, so that a much longer (or shorter) tail is heard at once.
    constexpr float releaseRestartThreshold = 0.1f;
}

VelorineSynth::VelorineSynth()
{
    voices.reserve (numVoices);

    for (int i = 0; i < numVoices; ++i)
    {
        voices.push_back (std::make_unique<VelorineVoice>());
        placeInStereo (*voices.back(), i, numVoices);
    }
}

// The voices spread evenly from -0.6 to 0.6 with constant-power gains, voice 0 leaning left.
void VelorineSynth::placeInStereo (VelorineVoice& voice, int index, int count)
{
    if (count >= 2)
        voice.pan = std::clamp (static_cast<float> (index) / static_cast<float> (count - 1) * stereoSpread
                                    + leftmostPan,
                                -1.0f, 1.0f);
    else
        voice.pan = 0.0f;

    const float angle = (voice.pan + 1.0f) * 0.25f * pi;
    voice.panGainLeft = std::cos (angle);
    voice.panGainRight = std::sin (angle);
}

void VelorineSynth::noteOn (int midiNoteNumber, int midiVelocity)
{
    chooseVoice().startNote (midiNoteNumber, midiVelocity);
}

// Polyphonic: a free voice, else one in its release, else the first. Monophonic: every sounding
// voice stops at once and the first takes the note from silence.
VelorineVoice& VelorineSynth::chooseVoice()
{
    if (monoMode)
    {
        for (auto& voice : voices)
            if (! voice->isFree())
                voice->stopNote (0.0f, false);

        return *voices.front();
    }

    const auto isFree = [] (const auto& voice) { return voice->isFree(); };
    const auto isReleasing = [] (const auto& voice) { return voice->isInRelease; };

    if (auto free = std::find_if (voices.begin(), voices.end(), isFree); free != voices.end())
        return **free;

    if (auto releasing = std::find_if (voices.begin(), voices.end(), isReleasing); releasing != voices.end())
        return **releasing;

    return *voices.front();
}

void VelorineSynth::noteOff (int midiNoteNumber)
{
    writeDiagnosticLine ("VelorineSynth::noteOff called for note: ", midiNoteNumber);

    bool found = false;

    for (auto& voice : voices)
    {
        if (voice->currentNote != midiNoteNumber)
            continue;

        writeDiagnosticLine ("Found voice playing note ", midiNoteNumber, ", stopping it");
        voice->stopNote (0.0f, true);
        found = true;
    }

    if (! found)
        writeDiagnosticLine ("No voice found playing note ", midiNoteNumber);
}

void VelorineSynth::allNotesOff()
{
    for (auto& voice : voices)
        voice->stopNote (0.0f, false);
}

void VelorineSynth::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    for (auto& voice : voices)
        if (! voice->isFree())
            voice->renderNextBlock (outputBuffer, startSample, numSamples);
}

void VelorineSynth::setAmpRelease (float newReleaseSeconds)
{
    const juce::ScopedLock engineLock (lock);

    for (auto& voice : voices)
    {
        writeDiagnosticLine ("setAmpRelease called: ", newReleaseSeconds, "s (note ", voice->currentNote,
                             ", isInRelease: ", voice->isInRelease, ")");

        voice->envParams.release = newReleaseSeconds;
        voice->applyEnvelopeParameters();

        if (voice->isInRelease && std::abs (newReleaseSeconds - voice->lastReleaseTime) > releaseRestartThreshold)
        {
            writeDiagnosticLine ("Release time changed from ", voice->lastReleaseTime, "s to ", newReleaseSeconds,
                                 "s, restarting release for note ", voice->currentNote);

            if (voice->adsr.isActive())
                voice->adsr.noteOff();

            voice->lastReleaseTime = newReleaseSeconds;
        }
    }
}

void VelorineSynth::setVoiceMode (bool mono)
{
    const juce::ScopedLock engineLock (lock);
    monoMode = mono;

    if (! mono)
        return;

    // Voice 0 plays on; it is the one that monophonic mode uses.
    for (std::size_t i = 1; i < voices.size(); ++i)
        if (! voices[i]->isFree())
            voices[i]->stopNote (0.0f, false);
}

void VelorineSynth::setSampleRate (double newSampleRate)
{
    const juce::ScopedLock engineLock (lock);
    sampleRate = newSampleRate;

    for (auto& voice : voices)
        voice->setSampleRate (newSampleRate);
}
