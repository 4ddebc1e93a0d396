/*
 * Checks what a host sees of the built plug-in: its description, MIDI and latency flags, buses and
 * accepted layouts, and the full parameter list with each own parameter's name, default, step
 * count and text. It also checks the saved state and a few rendered blocks. Each test loads a
 * fresh instance through VelorineHost, which reports its own failure before the ASSERT_NE that
 * ends the test. The table of parameter cases must stay in the host's order, since the parameter
 * test pairs it with the instance's parameters by index.
 */
#include "HostFixture.h"

#include <gtest/gtest.h>

namespace
{
    // The step count a host reads for a parameter without steps: the largest int.
    constexpr int continuous = 0x7fffffff;

    struct ParameterCase
    {
        const char* name;
        float defaultValue;     // normalised
        int numSteps;           // as the host sees it: the framework gives continuous floats no steps
        float probe;            // normalised value whose text is checked
        const char* text;
    };

    // What a host shows for each of the 22 parameters, in the host's order. Float texts carry as
    // many decimals as the parameter's interval; masterLevel, with no interval, shows seven.
    const ParameterCase parameterCases[] = {
        { "Master Gain",             17.0f / 32.0f, continuous, 0.5f,  "0.0000000" },
        { "Unison Amount",           0.0379747f,    continuous, 0.0f,  "0.10" },
        { "Amplitude Attack",        0.1929f,       continuous, 0.0f,  "0.01" },
        { "Amplitude Decay",         0.2555f,       continuous, 1.0f,  "30.00" },
        { "Amplitude Sustain",       0.9352f,       continuous, 0.0f,  "-60.0" },
        { "Amplitude Release",       0.0742f,       continuous, 1.0f,  "60.00" },
        { "Filter Cutoff Frequency", 0.7785f,       continuous, 1.0f,  "8000" },
        { "Filter Resonance",        0.3523f,       continuous, 0.0f,  "0.5" },
        { "Filter Type",             0.0f,          3,          0.5f,  "BPF" },
        { "Tremolo Frequency",       1.0f,          continuous, 0.0f,  "0.00" },
        { "Tremolo Depth",           0.8f,          continuous, 1.0f,  "1.00" },
        { "Chorus Rate",             0.3321f,       continuous, 0.0f,  "0.005" },
        { "Chorus Depth",            0.3f,          continuous, 0.0f,  "0.00" },
        { "Chorus Mix",              0.5f,          continuous, 0.5f,  "0.50" },
        { "Waveform",                0.25f,         5,          0.75f, "Triangle" },
        { "Filter Enabled",          1.0f,          2,          1.0f,  "On" },
        { "Tremolo Enabled",         1.0f,          2,          1.0f,  "On" },
        { "Chorus Enabled",          0.0f,          2,          0.0f,  "Off" },
        { "Reverb Enabled",          1.0f,          2,          1.0f,  "On" },
        { "Reverb Mix",              0.7f,          continuous, 0.0f,  "0.00" },
        { "Reverb Decay",            0.2929f,       continuous, 1.0f,  "10.0" },
        { "Voice Mode",              0.0f,          2,          1.0f,  "Monophonic" },
    };
}

TEST (PluginIdentity, HostSeesNameVendorVersionAndCategory)
{
    // describe() needs no instance. If no type is found it returns an empty description, so these
    // checks fail rather than crash.
    const auto description = VelorineHost::describe();

    EXPECT_EQ (description.name, "Velorine");
    EXPECT_EQ (description.manufacturerName, "Quillfern");
    EXPECT_EQ (description.version, "0.5.0");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
}

TEST (PluginIdentity, TakesMidiAndMakesNone)
{
    auto plugin = VelorineHost::load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_FALSE (plugin->supportsDoublePrecisionProcessing());
}

TEST (PluginIdentity, OneStereoOutputAndNoInput)
{
    auto plugin = VelorineHost::load();
    ASSERT_NE (plugin, nullptr);

    // true selects input buses and false output buses: there must be none of the first and exactly
    // one of the second. The ASSERT keeps getBus from being reached when there is none.
    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
}

TEST (PluginIdentity, AcceptsMonoAndStereoOutputOnly)
{
    struct Case { const char* name; juce::AudioChannelSet output; bool accepted; };
    const Case cases[] = {
        { "stereo", juce::AudioChannelSet::stereo(), true },
        { "mono", juce::AudioChannelSet::mono(), true },
        { "5.1", juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh instance per case keeps a layout accepted in one case from being the starting
        // point of the next.
        auto plugin = VelorineHost::load();
        ASSERT_NE (plugin, nullptr);

        // The layout has no input buses and a single output bus of the case's channel set; on
        // refusal the bus is not checked.
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.output);
        EXPECT_EQ (plugin->setBusesLayout (layout), c.accepted);

        if (c.accepted)
            EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), c.output);
    }
}

TEST (PluginIdentity, OwnParametersComeFirstWithNamesDefaultsStepsAndTexts)
{
    auto plugin = VelorineHost::load();
    ASSERT_NE (plugin, nullptr);

    const auto parameters = VelorineHost::ownParameters (*plugin);
    // The sizes must match before both are indexed by i. ownParameters caps at 22, so a shorter
    // host list shows here.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterCases));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = parameterCases[i];
        auto* parameter = parameters[i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (parameter->getName (64), expected.name);
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-4f);
        // The current value is checked against the default too, so a freshly loaded instance must
        // start at its defaults.
        EXPECT_NEAR (parameter->getValue(), expected.defaultValue, 1.0e-4f);
        EXPECT_EQ (parameter->getNumSteps(), expected.numSteps);
        // getText is asked about the probe value, not the current one: 0.75 on Waveform must read
        // Triangle whatever is set.
        EXPECT_EQ (parameter->getText (expected.probe, 64), expected.text);
        EXPECT_TRUE (parameter->isAutomatable());
    }
}

TEST (PluginIdentity, HostListsBypassAndMidiControllerParametersAfterOwnOnes)
{
    auto plugin = VelorineHost::load();
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    // 22 own parameters come first, then Bypass, then 2080 controller entries: 16 channels of 130
    // numbers, 0 to 129, as the names show. So channel 0's last entry sits at 23 + 129 = 152, and
    // channel 15's last ends the list at 2102.
    ASSERT_EQ (parameters.size(), 22 + 1 + 2080);
    EXPECT_EQ (parameters[22]->getName (64), "Bypass");
    EXPECT_EQ (parameters[23]->getName (64), "MIDI CC 0|0");
    EXPECT_EQ (parameters[23 + 129]->getName (64), "MIDI CC 0|129");
    EXPECT_EQ (parameters.getLast()->getName (64), "MIDI CC 15|129");
}

TEST (PluginIdentity, StateRoundTripsThroughTheHost)
{
    auto source = VelorineHost::load();
    ASSERT_NE (source, nullptr);

    auto parameters = VelorineHost::ownParameters (*source);
    parameters[0]->setValueNotifyingHost (0.25f);   // masterLevel
    parameters[14]->setValueNotifyingHost (1.0f);   // waveform: Pulse
    parameters[17]->setValueNotifyingHost (1.0f);   // chorusEnabled

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto restored = VelorineHost::load();
    ASSERT_NE (restored, nullptr);
    // The restored instance starts from defaults, so the three edited values can only match
    // through the state.
    restored->setStateInformation (state.getData(), (int) state.getSize());

    const auto sourceParameters = VelorineHost::ownParameters (*source);
    const auto restoredParameters = VelorineHost::ownParameters (*restored);

    for (int i = 0; i < sourceParameters.size(); ++i)
    {
        SCOPED_TRACE (sourceParameters[i]->getName (64));
        // EXPECT_FLOAT_EQ allows a few units in the last place; the byte comparison below is
        // exact.
        EXPECT_FLOAT_EQ (restoredParameters[i]->getValue(), sourceParameters[i]->getValue());
    }

    juce::MemoryBlock savedAgain;
    restored->getStateInformation (savedAgain);
    // Saving the restored instance must give the same bytes as the original save, so a restore
    // loses nothing the state holds.
    EXPECT_EQ (savedAgain, state);
}

TEST (PluginIdentity, RendersFiniteStereoBlocks)
{
    auto plugin = VelorineHost::load (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        // The same buffer is input and output, so it is cleared before each block; only the eighth
        // block's samples are then checked.
        buffer.clear();
        VelorineHost::render (*plugin, buffer, midi);
    }

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));

    plugin->releaseResources();
}
