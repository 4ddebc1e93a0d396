/*
 * Checks the plugin's parameter layout on a freshly built processor: the ids and their order, the
 * normalised defaults, how normalised values map to plain values and to text, and what happens
 * when a value lies outside 0 to 1 or outside a parameter's own range. Each test looks parameters
 * up by id in the fixture's processor.
 */
#include "PluginProcessor.h"
#include "JuceEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    class ParameterLayout : public testing::Test
    {
    protected:
        void SetUp() override { juceEnvironment(); }

        // Looks the id up in the processor's parameter tree and names the id in the failure
        // message; it returns a reference, so every id used here must exist.
        juce::RangedAudioParameter& parameter (const char* id)
        {
            auto* found = processor.parameters.getParameter (id);
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        // Converts the current normalised value through the parameter's range. For example,
        // masterLevel runs from -16 to +16, so 0.3 gives -16 + 0.3 × 32 = -6.4.
        float currentValue (const char* id)
        {
            return parameter (id).convertFrom0to1 (parameter (id).getValue());
        }

        VelorineAudioProcessor processor;
    };
}

// The comparison goes by index, so both the ids and their order in the processor's list are
// checked. Every parameter must carry an id and a version hint of 0.
TEST_F (ParameterLayout, ListsTheTwentyTwoParametersInLayoutOrder)
{
    const char* expected[] = { "masterLevel", "unisonAmount", "ampAttack", "ampDecay", "ampSustain", "ampRelease",
                               "cutoffFreq", "filterResonance", "filterType", "tremoloFreq", "tremoloDepth",
                               "chorusRate", "chorusDepth", "chorusMix", "waveform", "filterEnabled",
                               "tremoloEnabled", "chorusEnabled", "reverbEnabled", "reverbMix", "reverbDecay",
                               "voiceMode" };

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expected[i]);
        EXPECT_EQ (withId->getVersionHint(), 0);
    }
}

// Both the current and the default normalised values must match within 1e-4.
TEST_F (ParameterLayout, FreshInstanceReportsNormalisedDefaults)
{
    struct Case { const char* id; float normalised; };
    const Case cases[] = {
        { "masterLevel", 17.0f / 32.0f }, { "cutoffFreq", 0.7785f }, { "ampSustain", 0.9352f },
        { "tremoloFreq", 1.0f }, { "waveform", 0.25f }, { "filterType", 0.0f }, { "voiceMode", 0.0f },
        { "chorusEnabled", 0.0f }, { "filterEnabled", 1.0f }, { "tremoloEnabled", 1.0f }, { "reverbEnabled", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_NEAR (parameter (c.id).getValue(), c.normalised, 1.0e-4f);
        EXPECT_NEAR (parameter (c.id).getDefaultValue(), c.normalised, 1.0e-4f);
    }
}

TEST_F (ParameterLayout, TremoloFrequencyStartsAtFiveHertzOutsideItsRange)
{
    auto& tremolo = dynamic_cast<juce::AudioParameterFloat&> (parameter ("tremoloFreq"));

    EXPECT_FLOAT_EQ (tremolo.get(), 5.0f);
    EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter&> (tremolo).getValue(), 1.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("tremoloFreq")->load(), 2.0f);

    tremolo.setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (tremolo.get(), 2.0f);
}

// Cases run one after another on the same processor. A choice index follows from the normalised
// value: 0.75 of the five waveforms, indices 0 to 4, gives index 3. Values above 1 clamp to the
// top of the range.
TEST_F (ParameterLayout, NormalisedValuesMapToValues)
{
    struct Case { const char* name; const char* id; float normalised; float value; };
    const Case cases[] = {
        { "0.5 selects BPF", "filterType", 0.5f, 1.0f },
        { "0.75 selects Triangle", "waveform", 0.75f, 3.0f },
        { "1.0 selects Monophonic", "voiceMode", 1.0f, 1.0f },
        { "above 1 gives a float's maximum", "ampRelease", 1.3f, 60.0f },
        { "above 1 gives a choice's last entry", "waveform", 1.3f, 4.0f },
        { "cutoff snaps to whole hertz", "cutoffFreq", 0.5f, 839.0f },
        { "sustain snaps to tenths of a dB", "ampSustain", 0.5f, -54.0f },
        { "chorus rate snaps to 0.005 Hz", "chorusRate", 0.5f, 0.27f },
        { "master level is not snapped", "masterLevel", 0.3f, -6.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        parameter (c.id).setValueNotifyingHost (c.normalised);
        EXPECT_NEAR (currentValue (c.id), c.value, 1.0e-4f);
    }
}

// A bool reads as on at 1.3 but keeps 1.3 as its normalised value instead of clamping it to 1.
TEST_F (ParameterLayout, BoolKeepsAnUnlimitedNormalisedValue)
{
    auto& chorus = dynamic_cast<juce::AudioParameterBool&> (parameter ("chorusEnabled"));
    chorus.setValueNotifyingHost (1.3f);

    EXPECT_TRUE (chorus.get());
    EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter&> (chorus).getValue(), 1.3f);
}

// The number of decimals follows each range's interval. Unsnapped masterLevel prints seven,
// whole-hertz cutoff prints none and the 0.005 Hz chorus rate prints three.
TEST_F (ParameterLayout, ValueTextsCarryTheIntervalsDecimals)
{
    struct Case { const char* id; float normalised; const char* text; };
    const Case cases[] = {
        { "masterLevel", 0.5f, "0.0000000" },
        { "cutoffFreq", 1.0f, "8000" },
        { "chorusRate", 0.0f, "0.005" },
        { "filterResonance", 0.0f, "0.5" },
        { "filterType", 1.0f, "HPF" },
        { "reverbEnabled", 0.0f, "Off" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (parameter (c.id).getText (c.normalised, 64), c.text);
    }
}
