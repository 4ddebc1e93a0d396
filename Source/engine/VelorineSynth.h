#pragma once

#include "VelorineVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

// The pool of six voices with fixed stereo positions: picks a voice for every note in polyphonic
// or monophonic mode, releases and stops voices, and renders the sounding ones into a block.
//
// It owns the engine lock. Block processing holds it from its MIDI dispatch to the end of its
// output stage; every change from another thread (parameter listener, preset load, preparation)
// holds it too, so such a change lands between two blocks, never inside one. It is re-entrant, so
// a holder may call the setters below. noteOn, noteOff, allNotesOff and renderNextBlock expect the
// caller to hold it already.
class VelorineSynth
{
public:
    VelorineSynth();

    void noteOn (int midiNoteNumber, int midiVelocity);
    void noteOff (int midiNoteNumber);
    void allNotesOff();
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples);

    void setAmpRelease (float newReleaseSeconds);
    void setVoiceMode (bool mono);
    void setSampleRate (double newSampleRate);

    bool isMonophonic() const noexcept { return monoMode; }
    double getSampleRate() const noexcept { return sampleRate; }

    juce::CriticalSection lock;
    std::vector<std::unique_ptr<VelorineVoice>> voices;

private:
    VelorineVoice& chooseVoice();
    static void placeInStereo (VelorineVoice& voice, int index, int numVoices);

    double sampleRate = 44100.0;
    bool monoMode = false;
    std::uint16_t numVoices = 6;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorineSynth)
};
