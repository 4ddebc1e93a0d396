/*
 * Tests how the synth assigns notes to its six voices and how it reports this on standard output,
 * which a capture in the fixture collects line by line. Notes start with velocity 100, and the
 * voices are inspected directly: their note numbers, pan gains, envelope state and release times.
 * The tests cover polyphonic stealing order, monophonic mode and the switch into it, note-offs for
 * repeated and releasing notes, and all-notes-off. They also cover release-time changes that may
 * restart a release, and sample-rate changes. Envelope helpers set every voice's ADSR parameters
 * at once so that envelope levels can be predicted.
 */
#include "engine/VelorineSynth.h"
#include "StandardOutputCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Lines = std::vector<std::string>;

    class VoiceAllocation : public testing::Test
    {
    protected:
        // The note each voice plays, -1 for a free voice.
        std::vector<int> notes() const
        {
            std::vector<int> result;
            for (const auto& voice : synth.voices)
                result.push_back (voice->currentNote);
            return result;
        }

        void play (std::initializer_list<int> noteNumbers)
        {
            for (int note : noteNumbers)
                synth.noteOn (note, 100);
        }

        void render (int numSamples)
        {
            juce::AudioBuffer<float> buffer (2, numSamples);
            buffer.clear();
            // Renders all voices into a cleared stereo block, advancing their envelopes by
            // numSamples.
            synth.renderNextBlock (buffer, 0, numSamples);
        }

        void setEnvelope (juce::ADSR::Parameters parameters)
        {
            for (auto& voice : synth.voices)
            {
                voice->envParams = parameters;
                // applyEnvelopeParameters runs after each assignment so the new values reach the
                // voice's envelope.
                voice->applyEnvelopeParameters();
            }
        }

        // Attack and decay of zero put a started note straight into its sustain.
        void holdAtSustain() { setEnvelope ({ 0.0f, 0.0f, 0.8f, 0.3f }); }
        // One-second attack; it is applied after notes have started, so only later note-ons use
        // it.
        void slowAttack() { setEnvelope ({ 1.0f, 0.0f, 0.8f, 0.3f }); }

        // Declared before the synth: members are constructed in declaration order, so the capture
        // starts before the synth is built and ends after the synth is destroyed.
        StandardOutputCapture output;
        VelorineSynth synth;
    };
}

TEST_F (VoiceAllocation, SixVoicesSpreadFromLeftToRightAtConstantPower)
{
    // Pans run from −0.6 to 0.6 in steps of 0.24.
    const float pans[] = { -0.6f, -0.36f, -0.12f, 0.12f, 0.36f, 0.6f };
    ASSERT_EQ (synth.voices.size(), 6u);

    for (std::size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        const auto& voice = *synth.voices[i];
        // Constant-power law: (pan + 1) × π/4 maps each pan to an angle between 0 and π/2. For
        // −0.6 the angle is 0.1π, so the left gain is cos ≈ 0.951 and the right gain is sin ≈
        // 0.309, and their squares sum to 1.
        const float angle = (pans[i] + 1.0f) * 0.25f * 3.1415927f;

        EXPECT_NEAR (voice.pan, pans[i], 1.0e-6f);
        EXPECT_NEAR (voice.panGainLeft, std::cos (angle), 1.0e-6f);
        EXPECT_NEAR (voice.panGainRight, std::sin (angle), 1.0e-6f);
        EXPECT_NEAR (voice.panGainLeft * voice.panGainLeft + voice.panGainRight * voice.panGainRight, 1.0f, 1.0e-6f);
        // Mirror symmetry: voice i's left gain equals the right gain of voice 5 − i.
        EXPECT_FLOAT_EQ (voice.panGainLeft, synth.voices[5 - i]->panGainRight);
    }

    EXPECT_GT (synth.voices[0]->panGainLeft, synth.voices[0]->panGainRight);
    EXPECT_FALSE (synth.isMonophonic());
}

TEST_F (VoiceAllocation, PolyphonicNotesTakeFreeVoicesInOrderThenTheFirst)
{
    play ({ 60, 62, 64, 65, 67, 69 });
    EXPECT_EQ (notes(), (std::vector<int> { 60, 62, 64, 65, 67, 69 }));

    // With all six voices sounding, the seventh note takes voice 0 and writes nothing.
    play ({ 71 });
    EXPECT_EQ (notes(), (std::vector<int> { 71, 62, 64, 65, 67, 69 }));
    EXPECT_TRUE (output.lines().empty());

    // Note 60 was overwritten on voice 0, so its note-off finds no voice.
    synth.noteOff (60);
    EXPECT_EQ (output.lines(), (Lines { "VelorineSynth::noteOff called for note: 60", "No voice found playing note 60" }));
}

TEST_F (VoiceAllocation, PolyphonicStealsAReleasingVoiceBeforeASoundingOne)
{
    play ({ 60, 62, 64, 65, 67, 69 });
    synth.noteOff (67);
    ASSERT_TRUE (synth.voices[4]->isInRelease);

    // The voice in release is chosen over the sounding voice 0, and starting the new note clears
    // its release flag.
    play ({ 72 });

    EXPECT_EQ (notes(), (std::vector<int> { 60, 62, 64, 65, 72, 69 }));
    EXPECT_FALSE (synth.voices[4]->isInRelease);
}

TEST_F (VoiceAllocation, StolenVoiceAttacksFromTheLevelItHadReached)
{
    holdAtSustain();
    play ({ 60, 62, 64, 65, 67, 69 });
    // Zero attack and decay bring each envelope to the 0.8 sustain within these 16 samples.
    render (16);
    slowAttack();

    play ({ 71 });

    // Attacking on from the sustain level of 0.8, not from zero.
    EXPECT_NEAR (synth.voices[0]->adsr.getNextSample(), 0.8f, 1.0e-4f);
}

TEST_F (VoiceAllocation, SameNoteTwiceSoundsOnTwoVoicesAndOneNoteOffReleasesBoth)
{
    // A repeated note takes a second voice rather than retriggering the first.
    play ({ 60, 60 });
    EXPECT_EQ (notes(), (std::vector<int> { 60, 60, -1, -1, -1, -1 }));

    synth.noteOff (60);

    EXPECT_TRUE (synth.voices[0]->isInRelease);
    EXPECT_TRUE (synth.voices[1]->isInRelease);
    EXPECT_EQ (output.lines(), (Lines { "VelorineSynth::noteOff called for note: 60",
                                        "Found voice playing note 60, stopping it",
                                        "Starting release phase with 0.3s release time",
                                        "Found voice playing note 60, stopping it",
                                        "Starting release phase with 0.3s release time" }));
}

TEST_F (VoiceAllocation, NoteOffAlsoReachesAVoiceAlreadyReleasing)
{
    play ({ 60 });
    // The first note-off leaves the voice releasing but still holding note 60, so the second
    // note-off below finds it and stops it again.
    synth.noteOff (60);
    output.clear();

    synth.noteOff (60);

    EXPECT_EQ (output.lines(), (Lines { "VelorineSynth::noteOff called for note: 60",
                                        "Found voice playing note 60, stopping it",
                                        "Starting release phase with 0.3s release time" }));
}

TEST_F (VoiceAllocation, MonophonicStopsTheHeldNoteAndPlaysTheNewOneFromSilence)
{
    holdAtSustain();
    synth.setVoiceMode (true);
    play ({ 60 });
    render (16);
    slowAttack();
    output.clear();

    // In monophonic mode the held voice is force-stopped, with one line. The new note then
    // restarts voice 0 with its envelope from silence, below 1e-4, unlike a stolen voice in
    // polyphonic mode.
    play ({ 64 });

    EXPECT_EQ (output.lines(), (Lines { "Force stopping voice immediately" }));
    EXPECT_EQ (notes(), (std::vector<int> { 64, -1, -1, -1, -1, -1 }));
    EXPECT_LT (synth.voices[0]->adsr.getNextSample(), 1.0e-4f);

    output.clear();
    synth.noteOff (60);
    EXPECT_EQ (output.lines(), (Lines { "VelorineSynth::noteOff called for note: 60", "No voice found playing note 60" }));
}

TEST_F (VoiceAllocation, MonophonicStopsEveryVoiceThatSounds)
{
    // Three polyphonic notes on voices 0–2 before the first switch to monophonic mode.
    play ({ 60, 62, 64 });
    synth.setVoiceMode (true);
    play ({ 60 });
    synth.setVoiceMode (false);
    // Back in polyphonic mode, 62 and 64 take voices 1 and 2, so the next switch to monophonic
    // mode force-stops exactly those two, giving two lines.
    play ({ 62, 64 });
    output.clear();

    synth.setVoiceMode (true);
    EXPECT_EQ (output.lines().size(), 2u);
    output.clear();

    play ({ 67 });
    // Only voice 0 still sounds, so a single force stop comes before note 67 starts on voice 0.
    EXPECT_EQ (output.lines(), (Lines { "Force stopping voice immediately" }));
    EXPECT_EQ (notes(), (std::vector<int> { 67, -1, -1, -1, -1, -1 }));
}

TEST_F (VoiceAllocation, SwitchingToMonophonicKeepsVoiceZeroOnly)
{
    play ({ 60, 62, 64, 65 });
    synth.noteOff (62);
    synth.noteOff (64);
    ASSERT_EQ (notes(), (std::vector<int> { 60, 62, 64, 65, -1, -1 }));
    output.clear();

    // The three voices after voice 0 are force-stopped whether they are releasing or sounding;
    // voices 4 and 5 are free and write nothing.
    synth.setVoiceMode (true);

    EXPECT_TRUE (synth.isMonophonic());
    EXPECT_EQ (notes(), (std::vector<int> { 60, -1, -1, -1, -1, -1 }));
    EXPECT_EQ (output.lines(), (Lines (3, "Force stopping voice immediately")));

    output.clear();
    play ({ 67 });
    // Leaving monophonic mode stops nothing; voice 0 keeps note 67.
    synth.setVoiceMode (false);
    EXPECT_FALSE (synth.isMonophonic());
    EXPECT_EQ (notes(), (std::vector<int> { 67, -1, -1, -1, -1, -1 }));
}

TEST_F (VoiceAllocation, AllNotesOffStopsEveryVoiceEvenOnASilentSynth)
{
    synth.allNotesOff();
    // A force-stop line is written for each of the six voices, even when none is sounding.
    EXPECT_EQ (output.lines(), (Lines (6, "Force stopping voice immediately")));

    play ({ 60, 64 });
    output.clear();
    synth.allNotesOff();

    EXPECT_EQ (output.lines(), (Lines (6, "Force stopping voice immediately")));
    EXPECT_EQ (notes(), (std::vector<int> (6, -1)));
}

TEST_F (VoiceAllocation, ReleaseChangeOnFreeVoicesWritesOneLineEach)
{
    synth.setAmpRelease (0.5f);

    // One line per voice; free voices report note −1 and no release.
    EXPECT_EQ (output.lines(), (Lines (6, "setAmpRelease called: 0.5s (note -1, isInRelease: 0)")));

    for (const auto& voice : synth.voices)
        EXPECT_EQ (voice->envParams.release, 0.5f);
}

TEST_F (VoiceAllocation, ReleaseRestartsOnlyForAChangeAboveATenthOfASecond)
{
    // A releasing voice restarts its release only when the new time differs from the last one used
    // by more than 0.1 s. So 0.3 → 2 and 0.3 → 0 restart, while 0.3 → 0.35 does not.
    struct Case { const char* name; float newRelease; bool restarts; const char* firstLine; const char* restartLine; };
    const Case cases[] = {
        { "much longer", 2.0f, true, "setAmpRelease called: 2s (note 60, isInRelease: 1)",
          "Release time changed from 0.3s to 2s, restarting release for note 60" },
        { "slightly longer", 0.35f, false, "setAmpRelease called: 0.35s (note 60, isInRelease: 1)", "" },
        // In single precision 0.3 - 0.2 lies just above 0.1, and 0.4 - 0.3 just below it.
        { "a tenth shorter", 0.2f, true, "setAmpRelease called: 0.2s (note 60, isInRelease: 1)",
          "Release time changed from 0.3s to 0.2s, restarting release for note 60" },
        { "a tenth longer", 0.4f, false, "setAmpRelease called: 0.4s (note 60, isInRelease: 1)", "" },
        { "down to nothing", 0.0f, true, "setAmpRelease called: 0s (note 60, isInRelease: 1)",
          "Release time changed from 0.3s to 0s, restarting release for note 60" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelorineSynth freshSynth;
        freshSynth.noteOn (60, 100);
        freshSynth.noteOff (60);
        output.clear();

        freshSynth.setAmpRelease (c.newRelease);

        const auto lines = output.lines();
        // Six lines, one per voice, plus a restart line right after voice 0's line; the last line
        // belongs to a free voice.
        ASSERT_EQ (lines.size(), c.restarts ? 7u : 6u);
        EXPECT_EQ (lines[0], c.firstLine);
        if (c.restarts)
            EXPECT_EQ (lines[1], c.restartLine);
        EXPECT_NE (lines.back().find ("(note -1, isInRelease: 0)"), std::string::npos);
        // lastReleaseTime changes only on a restart, while the envelope's release always takes the
        // new value.
        EXPECT_EQ (freshSynth.voices[0]->lastReleaseTime, c.restarts ? c.newRelease : 0.3f);
        EXPECT_EQ (freshSynth.voices[0]->envParams.release, c.newRelease);
    }
}

TEST_F (VoiceAllocation, RestartedReleaseFadesOverTheNewTime)
{
    holdAtSustain();
    play ({ 60 });
    synth.noteOff (60);
    // 4410 samples is 0.1 s at 44.1 kHz, partway through the 0.3 s release.
    render (4410);
    output.clear();

    synth.setAmpRelease (2.0f);

    EXPECT_EQ (output.lines().size(), 7u);

    // Two seconds from the current level.
    render (2 * 44100 - 441);
    // 441 samples is 10 ms: the voice must still sound 10 ms before two seconds have passed since
    // the change, and be free 10 ms after.
    EXPECT_FALSE (synth.voices[0]->isFree());
    render (2 * 441);
    EXPECT_TRUE (synth.voices[0]->isFree());

    // A release that then moves by less than a tenth restarts nothing.
    play ({ 62 });
    synth.noteOff (62);
    output.clear();
    synth.setAmpRelease (2.05f);
    EXPECT_EQ (output.lines().size(), 6u);
    // The restart reference stays at 2.0, so a later change is measured from 2.0 rather than from
    // 2.05.
    EXPECT_EQ (synth.voices[0]->lastReleaseTime, 2.0f);
}

TEST_F (VoiceAllocation, NewSampleRateReachesEveryVoice)
{
    synth.setSampleRate (48000.0);

    EXPECT_EQ (synth.getSampleRate(), 48000.0);
    // Each voice holds the rate as a float.
    for (const auto& voice : synth.voices)
        EXPECT_EQ (voice->sampleRate, 48000.0f);
}

TEST_F (VoiceAllocation, RendersOnlyTheSoundingVoices)
{
    play ({ 60 });
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    synth.renderNextBlock (buffer, 0, 64);

    EXPECT_GT (buffer.getMagnitude (0, 0, 64), 0.0f);
    // Voice 1 is free, and its tremolo LFO phase stays at 0, showing that free voices are not
    // advanced during rendering.
    EXPECT_EQ (synth.voices[1]->tremoloLFO.phase, 0.0f);
}
