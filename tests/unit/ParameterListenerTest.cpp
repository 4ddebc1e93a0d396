/*
 * Checks that parameter changes reach the synth engine: the six voices, the filter, chorus and
 * reverb, and the voice mode. The fixture prepares the processor at 44.1 kHz and sets parameters
 * by their normalised values. Tests then read the engine straight away, or first render blocks so
 * that gliding effect values settle. play() starts notes, render() advances audio, and anything
 * the engine prints to standard output is captured so tests can compare the lines.
 */
#include "PluginProcessor.h"
#include "JuceEnvironment.h"
#include "StandardOutputCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
    class ParameterListener : public testing::Test
    {
    protected:
        ParameterListener()
        {
            // Preparing gives the effects a sample rate and block size before any test renders.
            processor.prepareToPlay (44100.0, 512);
        }

        void set (const char* id, float normalised)
        {
            processor.parameters.getParameter (id)->setValueNotifyingHost (normalised);
        }

        void play (int note)
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            // The note-on uses velocity 100 at the block's first sample, so the note starts inside
            // this 64-sample block.
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            processor.processBlock (buffer, midi);
        }

        void render (int numSamples)
        {
            juce::AudioBuffer<float> buffer (2, numSamples);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        // New notes take voices in order, so the first note lands on voice 0 and the second on
        // voice 1.
        VelorineVoice& voice (std::size_t index) { return *processor.synth.voices[index]; }

        // This member is declared before the processor, and members are built in declaration
        // order, so the framework environment exists before the processor is constructed.
        juce::MessageManager& environment = juceEnvironment();
        StandardOutputCapture output;
        VelorineAudioProcessor processor;
    };

    // The value that all six voices agree on, or not-a-number when they differ.
    float everyVoice (const VelorineAudioProcessor& processor, const std::function<float (const VelorineVoice&)>& field)
    {
        // Any disagreement between voices returns NaN, which no EXPECT_NEAR tolerance matches, so
        // the case fails instead of passing on voice 0 alone.
        const float first = field (*processor.synth.voices.front());

        for (const auto& voice : processor.synth.voices)
            if (field (*voice) != first)
                return std::numeric_limits<float>::quiet_NaN();

        return first;
    }
}

TEST_F (ParameterListener, EveryParameterLandsInTheEngineWithItsConversion)
{
    using Reader = std::function<float (const VelorineAudioProcessor&)>;
    // Wraps a per-voice reader into a processor reader that demands one value across all voices.
    const auto voices = [] (std::function<float (const VelorineVoice&)> field)
    {
        return [field] (const VelorineAudioProcessor& p) { return everyVoice (p, field); };
    };

    struct Case { const char* id; float normalised; Reader engineValue; float expected; };
    // masterLevel spans -16 to +16 dB and reaches the voices as the gain 10^(dB/20), so 0.5 is 0
    // dB, a gain of 1. Sustain likewise turns 0 dB into 1 and the bottom of its range into 0.001.
    const Case cases[] = {
        { "masterLevel", 0.5f, voices ([] (auto& v) { return v.level; }), 1.0f },
        { "masterLevel", 0.0f, voices ([] (auto& v) { return v.level; }), std::pow (10.0f, -0.8f) },
        { "masterLevel", 1.0f, voices ([] (auto& v) { return v.level; }), std::pow (10.0f, 0.8f) },
        { "unisonAmount", 1.0f, voices ([] (auto& v) { return v.detuneAmount; }), 8.0f },
        { "ampAttack", 1.0f, voices ([] (auto& v) { return v.envParams.attack; }), 30.0f },
        { "ampDecay", 0.0f, voices ([] (auto& v) { return v.envParams.decay; }), 0.01f },
        { "ampSustain", 1.0f, voices ([] (auto& v) { return v.envParams.sustain; }), 1.0f },
        { "ampSustain", 0.0f, voices ([] (auto& v) { return v.envParams.sustain; }), 0.001f },
        { "ampRelease", 1.0f, voices ([] (auto& v) { return v.envParams.release; }), 60.0f },
        { "tremoloFreq", 0.25f, voices ([] (auto& v) { return v.tremoloFrequency; }), 0.5f },
        { "tremoloFreq", 0.25f, voices ([] (auto& v) { return v.tremoloLFO.frequency; }), 0.5f },
        { "tremoloDepth", 0.25f, voices ([] (auto& v) { return v.tremoloDepth; }), 0.25f },
        { "waveform", 0.75f, voices ([] (auto& v) { return (float) v.waveform; }), 3.0f },
        { "waveform", 0.0f, voices ([] (auto& v) { return (float) v.waveform; }), 0.0f },
        { "tremoloEnabled", 0.0f, voices ([] (auto& v) { return v.tremoloEnabled ? 1.0f : 0.0f; }), 0.0f },
        { "chorusEnabled", 1.0f, [] (auto& p) { return p.chorusEnabled ? 1.0f : 0.0f; }, 1.0f },
        { "reverbEnabled", 0.0f, [] (auto& p) { return p.reverbEnabled ? 1.0f : 0.0f; }, 0.0f },
        { "reverbMix", 0.3f, [] (auto& p) { return p.reverbMix; }, 0.3f },
        { "voiceMode", 1.0f, [] (auto& p) { return p.synth.isMonophonic() ? 1.0f : 0.0f; }, 1.0f },
        { "voiceMode", 0.0f, [] (auto& p) { return p.synth.isMonophonic() ? 1.0f : 0.0f; }, 0.0f },
    };

    // Cases run in order on one processor with no rendering, so each value must arrive as soon as
    // the parameter is set. The tolerance is 1e-5 of the expected value plus 1e-6; masterLevel at
    // 0 expects about 0.158 and so allows about 2.6e-6.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " at " + std::to_string (c.normalised));
        set (c.id, c.normalised);
        EXPECT_NEAR (c.engineValue (processor), c.expected, std::abs (c.expected) * 1.0e-5f + 1.0e-6f);
    }
}

TEST_F (ParameterListener, EffectParametersReachTheEffectsOnceTheirGlidesEnd)
{
    using Reader = std::function<float (const VelorineAudioProcessor&)>;
    struct Case { const char* id; float normalised; Reader engineValue; float expected; };
    const Case cases[] = {
        { "cutoffFreq", 1.0f, [] (auto& p) { return p.filter.getCutoff(); }, 8000.0f },
        { "filterResonance", 0.0f, [] (auto& p) { return p.filter.getResonance(); }, 0.5f },
        { "filterType", 0.5f, [] (auto& p) { return (float) p.filter.getType(); }, (float) VelorineFilter::bandPass },
        { "filterType", 1.0f, [] (auto& p) { return (float) p.filter.getType(); }, (float) VelorineFilter::highPass },
        { "filterType", 0.0f, [] (auto& p) { return (float) p.filter.getType(); }, (float) VelorineFilter::lowPass },
        { "filterEnabled", 0.0f, [] (auto& p) { return p.filter.isEnabled() ? 1.0f : 0.0f; }, 0.0f },
        { "chorusDepth", 0.5f, [] (auto& p) { return p.chorus.getDepth(); }, 0.5f },
        { "chorusRate", 1.0f, [] (auto& p) { return p.chorus.getRate(); }, 1.5f },
        { "reverbDecay", 1.0f, [] (auto& p) { return p.reverb.getDecayTime(); }, 10.0f },
    };

    // 2048 samples are rendered after each change so that the effect's glide toward the new value
    // has ended before it is read.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " at " + std::to_string (c.normalised));
        set (c.id, c.normalised);
        render (2048);
        EXPECT_NEAR (c.engineValue (processor), c.expected, std::abs (c.expected) * 1.0e-5f + 1.0e-6f);
    }
}

TEST_F (ParameterListener, ChorusMixReachesTheChorusOnlyWhileItIsSwitchedOn)
{
    // Setting the mix while the chorus is off leaves the chorus's mix at 0, even after a block.
    // Switching the chorus on applies the stored 0.8 at once. Switching it off keeps 0.8 until the
    // next rendered block brings the mix back to 0.
    set ("chorusMix", 0.8f);
    render (64);
    EXPECT_EQ (processor.chorus.getMix(), 0.0f);

    set ("chorusEnabled", 1.0f);
    EXPECT_FLOAT_EQ (processor.chorus.getMix(), 0.8f);

    set ("chorusEnabled", 0.0f);
    EXPECT_FLOAT_EQ (processor.chorus.getMix(), 0.8f);
    render (64);
    EXPECT_EQ (processor.chorus.getMix(), 0.0f);
}

TEST_F (ParameterListener, ConstructionPushesTheDefaultsButNotTheVoiceMode)
{
    // Construction pushes each default to every voice without any parameter being touched. For
    // example, masterLevel's +1 dB appears as 10^0.05 and sustain's -12 dB as 10^-0.6.
    for (const auto& v : processor.synth.voices)
    {
        EXPECT_EQ (v->tremoloFrequency, 5.0f);
        EXPECT_EQ (v->tremoloLFO.frequency, 5.0f);
        EXPECT_FLOAT_EQ (v->tremoloDepth, 0.8f);
        EXPECT_TRUE (v->tremoloEnabled);
        EXPECT_FLOAT_EQ (v->level, std::pow (10.0f, 0.05f));
        EXPECT_FLOAT_EQ (v->detuneAmount, 0.4f);
        EXPECT_FLOAT_EQ (v->envParams.attack, 0.5f);
        EXPECT_FLOAT_EQ (v->envParams.decay, 1.0f);
        EXPECT_FLOAT_EQ (v->envParams.sustain, std::pow (10.0f, -0.6f));
        EXPECT_FLOAT_EQ (v->envParams.release, 0.1f);
        EXPECT_EQ (v->waveform, VelorineVoice::saw);
    }

    // The voice mode stays polyphonic, the chorus starts off and the reverb starts on.
    EXPECT_FALSE (processor.synth.isMonophonic());
    EXPECT_FALSE (processor.chorusEnabled);
    EXPECT_TRUE (processor.reverbEnabled);
    EXPECT_FLOAT_EQ (processor.reverbMix, 0.7f);
}

// This is a plain test, so the output capture starts before the processor is built and sees the
// construction push: one release line per voice, six in all, each for note -1.
TEST (ParameterListenerConstruction, WritesTheReleaseLinesOfItsPush)
{
    juceEnvironment();
    StandardOutputCapture output;
    VelorineAudioProcessor processor;

    EXPECT_EQ (output.lines(), std::vector<std::string> (6, "setAmpRelease called: 0.1s (note -1, isInRelease: 0)"));
}

TEST_F (ParameterListener, WaveformReachesEveryOscillatorOfASoundingNote)
{
    // Setting the waveform while note 60 sounds switches all 17 of its oscillators.
    play (60);
    set ("waveform", 0.75f);

    ASSERT_EQ (voice (0).oscillators.size(), 17u);
    for (const auto& oscillator : voice (0).oscillators)
        EXPECT_EQ (oscillator.waveform, VelorineVoice::triangle);

    // The next note rebuilds its partials as sines.
    play (64);
    // Only the first five oscillators take the chosen triangle; the other twelve are sines.
    for (std::size_t i = 0; i < 17; ++i)
        EXPECT_EQ (voice (1).oscillators[i].waveform, i < 5 ? VelorineVoice::triangle : VelorineVoice::sine) << i;
}

TEST_F (ParameterListener, UnisonAmountRetunesTheUnisonOfASoundingNote)
{
    // Note 69 is 440 Hz. Each of the first five oscillators should move to 440 × 2^(cents/1200),
    // where cents is its detuneCents entry times the new detuneAmount of 8, and should keep its
    // phase.
    play (69);
    const auto partialsBefore = voice (0).oscillators;

    set ("unisonAmount", 1.0f);

    const auto& v = voice (0);
    for (std::size_t i = 0; i < 5; ++i)
    {
        const float cents = v.detuneCents[i] * v.detuneAmount;
        const auto expected = static_cast<float> (440.0 * std::pow (2.0, static_cast<double> (cents) / 1200.0));
        EXPECT_EQ (v.oscillators[i].frequency, static_cast<double> (expected)) << i;
        EXPECT_EQ (v.oscillators[i].phase, partialsBefore[i].phase) << i;
    }

    // These three slots must stay exactly at 440 Hz after the unison amount changes.
    for (std::size_t i : { 0u, 3u, 4u })
        EXPECT_EQ (v.oscillators[i].frequency, 440.0);

    for (std::size_t i = 5; i < 17; ++i)
        EXPECT_EQ (v.oscillators[i].frequency, partialsBefore[i].frequency) << i;

    // An idle voice has no oscillators but still stores the new unison amount for its next note.
    EXPECT_TRUE (voice (1).oscillators.empty());
    EXPECT_FLOAT_EQ (voice (1).detuneAmount, 8.0f);
}

TEST_F (ParameterListener, TremoloRateOfZeroRunsTheLfoAtItsFloor)
{
    // Normalised 0 is 0 Hz. The voice stores 0, but its LFO runs at 0.005 Hz instead.
    set ("tremoloFreq", 0.0f);

    EXPECT_EQ (voice (3).tremoloFrequency, 0.0f);
    EXPECT_EQ (voice (3).tremoloLFO.frequency, 0.005f);
}

TEST_F (ParameterListener, SustainChangeReachesASoundingEnvelopeAtOnce)
{
    // With zero attack and decay, 2048 samples reach the default sustain of -12 dB. The new
    // sustain must then show on the very next envelope sample, with no new note.
    set ("ampAttack", 0.0f);
    set ("ampDecay", 0.0f);
    play (60);
    render (2048);
    ASSERT_FLOAT_EQ (voice (0).adsr.getNextSample(), std::pow (10.0f, -0.6f));

    set ("ampSustain", 1.0f);

    EXPECT_FLOAT_EQ (voice (0).adsr.getNextSample(), 1.0f);
}

TEST_F (ParameterListener, MonophonicModeStopsTheOtherVoicesAndPolyphonicStopsNothing)
{
    // The three notes land on voices 0, 1 and 2.
    play (60);
    play (64);
    play (67);
    output.clear();

    // Going monophonic force-stops the two later voices, printing one line for each, and keeps
    // voice 0 on note 60. Going back to polyphonic prints nothing and leaves that note sounding.
    set ("voiceMode", 1.0f);

    EXPECT_EQ (output.lines(), std::vector<std::string> (2, "Force stopping voice immediately"));
    EXPECT_EQ (voice (0).currentNote, 60);
    EXPECT_TRUE (voice (1).isFree());
    EXPECT_TRUE (voice (2).isFree());

    output.clear();
    set ("voiceMode", 0.0f);
    EXPECT_TRUE (output.lines().empty());
    EXPECT_EQ (voice (0).currentNote, 60);
}
