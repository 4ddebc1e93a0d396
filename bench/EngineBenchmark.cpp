// What the engine costs, as audio seconds rendered per CPU second, and how the cases compare.
// Run the optimised build by hand on a quiet machine (see the README); nothing here is a test.

#include "PluginProcessor.h"
#include "ParameterIDs.h"
#include "engine/OutputStage.h"
#include "AllocationCounter.h"
#include "TemporaryHome.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numChannels = 2;
    constexpr int numVoices = 6;
    constexpr int partialsPerVoice = 17;
    constexpr double tailSeconds = 60.0;
    constexpr double chordHoldSeconds = 1.0;
    constexpr int repetitions = 5;
    constexpr double twoPi = 6.283185307179586;

    constexpr std::array<int, numVoices> chord { 48, 55, 60, 64, 67, 72 };
    constexpr std::array<int, numVoices> otherChord { 50, 57, 62, 65, 69, 74 };
    constexpr int heldVelocity = 100;
    constexpr int loudVelocity = 127;

    const char* const fullPolyphonySaw = "1 full polyphony, Saw";
    const char* const fullPolyphonySine = "2 full polyphony, Sine";
    const char* const naiveSineBank = "3 naive sine bank";
    const char* const tailSilent = "4 tail, silent";
    const char* const tailSteady = "4 tail, steady signal";
    const char* const tailSilentNoFlush = "4 tail, silent, effect stages alone";
    const char* const noteOnStorm = "5 note-on storm";

    constexpr int blocksIn (double seconds) { return static_cast<int> (seconds * sampleRate / blockSize); }

    double audioSecondsIn (std::int64_t blocks) { return static_cast<double> (blocks) * blockSize / sampleRate; }

    //==============================================================================
    // The engine writes its diagnostic lines on the audio thread; here they would bury the report.
    class DiscardingStreamBuffer : public std::streambuf
    {
    protected:
        int_type overflow (int_type c) override { return traits_type::not_eof (c); }
        std::streamsize xsputn (const char*, std::streamsize count) override { return count; }
    };

    class SilencedStandardOutput
    {
    public:
        SilencedStandardOutput() : previous (std::cout.rdbuf (&discarded)) {}
        ~SilencedStandardOutput() { std::cout.rdbuf (previous); }

        SilencedStandardOutput (const SilencedStandardOutput&) = delete;
        SilencedStandardOutput& operator= (const SilencedStandardOutput&) = delete;

    private:
        DiscardingStreamBuffer discarded;
        std::streambuf* previous;
    };

    //==============================================================================
    struct HeapUse
    {
        std::int64_t allocations = 0;
        std::int64_t frees = 0;
    };

    // Every case adds what its audio thread took from the heap; the summary prints the totals.
    std::map<std::string, HeapUse>& heapUseByCase()
    {
        static std::map<std::string, HeapUse> tally;
        return tally;
    }

    void report (benchmark::State& state, const char* name, std::int64_t blocksRendered, const HeapUse& heap)
    {
        state.counters["audio_s/cpu_s"] = benchmark::Counter (audioSecondsIn (blocksRendered), benchmark::Counter::kIsRate);
        state.counters["allocs"] = static_cast<double> (heap.allocations);
        state.counters["frees"] = static_cast<double> (heap.frees);

        auto& total = heapUseByCase()[name];
        total.allocations += heap.allocations;
        total.frees += heap.frees;
    }

    juce::MidiBuffer noteOns (const std::array<int, numVoices>& keys, int velocity)
    {
        juce::MidiBuffer midi;
        for (auto key : keys)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (velocity)), 0);
        return midi;
    }

    juce::MidiBuffer noteOffs (const std::array<int, numVoices>& keys)
    {
        juce::MidiBuffer midi;
        for (auto key : keys)
            midi.addEvent (juce::MidiMessage::noteOff (1, key), 0);
        return midi;
    }

    // Releases one chord and strikes the other, all at the start of one block.
    juce::MidiBuffer chordChange (const std::array<int, numVoices>& from, const std::array<int, numVoices>& to)
    {
        auto midi = noteOffs (from);
        midi.addEvents (noteOns (to, heldVelocity), 0, -1, 0);
        return midi;
    }

    //==============================================================================
    // One processor at 48 kHz with 512-sample stereo blocks and every effect on, driven the way a
    // host drives it. Only the engine's own work is counted for the heap.
    class Engine
    {
    public:
        enum Waveform { sine = 0, saw = 1 };

        Engine (Waveform waveform, HeapUse& heapTally) : heap (heapTally)
        {
            namespace id = ParameterIDs;
            set (id::waveform, static_cast<float> (waveform));
            set (id::chorusEnabled, 1.0f);
            set (id::reverbEnabled, 1.0f);
            set (id::filterEnabled, 1.0f);
            set (id::tremoloEnabled, 1.0f);

            processor.prepareToPlay (sampleRate, blockSize);
        }

        void process (juce::MidiBuffer& midi)
        {
            ScopedAllocationCounter counter;
            processor.processBlock (buffer, midi);
            heap.allocations += counter.getCount();
            heap.frees += counter.getFreeCount();
        }

        void process() { process (noMidi); }

        void processFor (double seconds)
        {
            for (int block = 0; block < blocksIn (seconds); ++block)
                process();
        }

        // The stages that block processing runs after the voices, in its order, on the processor's
        // own effects; the buffer holds whatever signal the caller wants them fed with.
        void runEffectStages()
        {
            ScopedAllocationCounter counter;
            const juce::ScopedLock engineLock (processor.synth.lock);

            if (processor.reverbEnabled && processor.reverbMix > 0.0f)
                processor.reverb.process (buffer, processor.reverbMix);

            processor.filter.process (buffer);

            if (processor.chorusEnabled)
                processor.chorus.process (buffer);
            else
                processor.chorus.setMix (0.0f);

            OutputStage::process (buffer);

            heap.allocations += counter.getCount();
            heap.frees += counter.getFreeCount();
        }

        void playHeldChord (int velocity)
        {
            auto on = noteOns (chord, velocity);
            process (on);
        }

        // A loud chord, held and released; returns once every voice has finished its release.
        void playReleasedChord()
        {
            playHeldChord (loudVelocity);
            processFor (chordHoldSeconds);

            auto off = noteOffs (chord);
            process (off);

            while (! allVoicesFree())
                process();
        }

        bool allVoicesFree() const
        {
            for (const auto& voice : processor.synth.voices)
                if (! voice->isFree())
                    return false;
            return true;
        }

        bool outputHasSubnormals() const
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (const auto sample = buffer.getSample (channel, i); sample != 0.0f && std::abs (sample) < FLT_MIN)
                        return true;
            return false;
        }

        juce::AudioBuffer<float>& getBuffer() noexcept { return buffer; }

    private:
        void set (const char* parameterID, float plainValue)
        {
            auto* parameter = processor.parameters.getParameter (parameterID);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }

        VelorineAudioProcessor processor;
        juce::AudioBuffer<float> buffer { numChannels, blockSize };
        juce::MidiBuffer noMidi;
        HeapUse& heap;
    };

    //==============================================================================
    // Cases 1 and 2: six voices held, every effect on.
    void fullPolyphony (benchmark::State& state, Engine::Waveform waveform, const char* name)
    {
        SilencedStandardOutput silenced;
        HeapUse heap;
        Engine engine (waveform, heap);
        engine.playHeldChord (heldVelocity);

        std::int64_t blocks = 0;

        for (auto _ : state)
        {
            engine.process();
            ++blocks;
        }

        report (state, name, blocks, heap);
    }

    // Case 3: the floor that a plain double-precision sine per partial would set, the same
    // 6 x 17 partials as the held chord and nothing else.
    void naiveSines (benchmark::State& state)
    {
        constexpr int numPartials = numVoices * partialsPerVoice;
        constexpr std::array<double, partialsPerVoice> ratios { 1, 1, 1, 1, 1, 0.5, 1.4983070768766815, 2,
                                                                1.2599210498948732, 4, 2, 3, 4, 5, 6, 7, 8 };
        std::array<double, numPartials> phases {};
        std::array<double, numPartials> increments {};
        std::mt19937 random (1);
        std::uniform_real_distribution<double> phaseDraw (0.0, twoPi);

        for (int voice = 0; voice < numVoices; ++voice)
        {
            const double frequency = 440.0 * std::pow (2.0, (chord[static_cast<size_t> (voice)] - 69) / 12.0);

            for (int partial = 0; partial < partialsPerVoice; ++partial)
            {
                const auto index = static_cast<size_t> (voice * partialsPerVoice + partial);
                phases[index] = phaseDraw (random);
                increments[index] = frequency * ratios[static_cast<size_t> (partial)] * twoPi / sampleRate;
            }
        }

        std::array<float, blockSize> output {};
        std::int64_t blocks = 0;

        for (auto _ : state)
        {
            for (auto& sample : output)
            {
                float sum = 0.0f;

                for (size_t i = 0; i < phases.size(); ++i)
                {
                    sum += static_cast<float> (std::sin (phases[i]));
                    phases[i] += increments[i];

                    if (phases[i] >= twoPi)
                        phases[i] -= twoPi;
                }

                sample = sum;
            }

            benchmark::DoNotOptimize (output.data());
            benchmark::ClobberMemory();
            ++blocks;
        }

        report (state, naiveSineBank, blocks, {});
    }

    // Case 4: a minute of reverb and chorus after a loud chord has been released. The silent tail
    // runs through block processing as a host would drive it; the steady reference feeds the same
    // effect stages a constant tone instead, and so never reaches the smallest magnitudes. The
    // third variant runs the silent tail through the effect stages alone, outside block
    // processing, to show what the tail costs without the floating-point mode that block
    // processing sets.
    enum class TailFeed { silenceThroughBlockProcessing, silenceThroughEffectStages, steadyTone };

    void tail (benchmark::State& state, TailFeed feed, const char* name)
    {
        // Four periods in every block, so that each block feeds the same tone.
        constexpr double toneFrequency = 4.0 * sampleRate / blockSize;
        constexpr float toneLevel = 0.25f;

        juce::AudioBuffer<float> tone (numChannels, blockSize);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                tone.setSample (channel, i, toneLevel * static_cast<float> (std::sin (twoPi * toneFrequency * i / sampleRate)));

        SilencedStandardOutput silenced;
        HeapUse heap;
        std::optional<Engine> engine;
        std::int64_t blocks = 0;
        std::int64_t blocksWithSubnormals = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            engine.emplace (Engine::saw, heap);
            engine->playReleasedChord();
            auto& buffer = engine->getBuffer();
            state.ResumeTiming();

            for (int block = 0; block < blocksIn (tailSeconds); ++block)
            {
                switch (feed)
                {
                    case TailFeed::silenceThroughBlockProcessing:
                        engine->process();
                        break;
                    case TailFeed::silenceThroughEffectStages:
                        buffer.clear();
                        engine->runEffectStages();
                        break;
                    case TailFeed::steadyTone:
                        buffer.makeCopyOf (tone, true);
                        engine->runEffectStages();
                        break;
                }

                blocksWithSubnormals += engine->outputHasSubnormals() ? 1 : 0;
            }

            blocks += blocksIn (tailSeconds);
        }

        report (state, name, blocks, heap);
        state.counters["subnormal_blocks"] = static_cast<double> (blocksWithSubnormals);
    }

    // Case 5: every block releases the six sounding notes and starts six others, so that every
    // voice starts a note in every block.
    void noteOnStormCase (benchmark::State& state)
    {
        SilencedStandardOutput silenced;
        HeapUse heap;
        Engine engine (Engine::saw, heap);
        engine.playHeldChord (heldVelocity);

        std::array<juce::MidiBuffer, 2> changes { chordChange (chord, otherChord), chordChange (otherChord, chord) };
        std::int64_t blocks = 0;

        for (auto _ : state)
        {
            engine.process (changes[static_cast<size_t> (blocks % 2)]);
            ++blocks;
        }

        report (state, noteOnStorm, blocks, heap);
    }

    //==============================================================================
    // Prints the usual table, then the cases against each other from the medians of one run, and
    // the audio thread's heap use (case 6).
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        // Colours only on a terminal, so that a saved report reads cleanly.
        SummaryReporter() : ConsoleReporter (isatty (STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                const bool isSummary = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                                         : run.repetitions <= 1;

                if (const auto rate = run.counters.find ("audio_s/cpu_s"); isSummary && rate != run.counters.end())
                    rates[run.run_name.function_name] = rate->second.value;
            }
        }

        void printSummary() const
        {
            auto& out = GetOutputStream();
            out << "\nCost ratios (CPU time per audio second, medians of " << repetitions << " runs):\n";
            printRatio (fullPolyphonySaw, naiveSineBank, "at most 0.25");
            printRatio (fullPolyphonySine, naiveSineBank, {});
            printRatio (fullPolyphonySine, fullPolyphonySaw, {});
            printRatio (tailSilent, tailSteady, "at most 1.2");
            printRatio (tailSilentNoFlush, tailSteady, {});
            printRatio (noteOnStorm, fullPolyphonySaw, {});

            out << "\n6 heap use on the audio thread, allocations / frees over every run:\n";

            for (const auto& [name, heap] : heapUseByCase())
                out << "  " << std::left << std::setw (nameWidth) << name << heap.allocations << " / " << heap.frees << "\n";
        }

    private:
        static constexpr int nameWidth = 40;

        void printRatio (const std::string& numerator, const std::string& denominator, const char* target) const
        {
            const auto top = rates.find (numerator);
            const auto bottom = rates.find (denominator);

            if (top == rates.end() || bottom == rates.end() || top->second <= 0.0)
                return;

            auto& out = GetOutputStream();
            out << "  " << std::left << std::setw (nameWidth) << numerator << " / " << std::setw (nameWidth) << denominator
                << std::right << std::fixed << std::setprecision (3) << bottom->second / top->second;

            if (target != nullptr)
                out << "   (target " << target << ")";

            out << "\n";
        }

        std::map<std::string, double> rates;
    };

    void registerCases()
    {
        const auto repeated = [] (benchmark::internal::Benchmark* bench)
        {
            bench->Repetitions (repetitions)->ReportAggregatesOnly (true)->Unit (benchmark::kMicrosecond);
        };

        repeated (benchmark::RegisterBenchmark (fullPolyphonySaw, fullPolyphony, Engine::saw, fullPolyphonySaw));
        repeated (benchmark::RegisterBenchmark (fullPolyphonySine, fullPolyphony, Engine::sine, fullPolyphonySine));
        repeated (benchmark::RegisterBenchmark (naiveSineBank, naiveSines));
        repeated (benchmark::RegisterBenchmark (tailSilent, tail, TailFeed::silenceThroughBlockProcessing, tailSilent));
        repeated (benchmark::RegisterBenchmark (tailSteady, tail, TailFeed::steadyTone, tailSteady));
        repeated (benchmark::RegisterBenchmark (tailSilentNoFlush, tail, TailFeed::silenceThroughEffectStages, tailSilentNoFlush));
        repeated (benchmark::RegisterBenchmark (noteOnStorm, noteOnStormCase));
    }
}

int main (int argc, char** argv)
{
    // Every processor reads and writes the preset file when it is made: the user's stays untouched.
    TemporaryHome home;

    // Parameter trees expect a message manager; this thread is its message thread.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    registerCases();

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
