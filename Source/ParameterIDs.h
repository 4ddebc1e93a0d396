#pragma once

// The string IDs of the 22 parameters. The processor defines the layout, presets store values
// under these names and the editor's controls attach to them, so they are spelled out once here.
namespace ParameterIDs
{
    inline constexpr const char* masterLevel     = "masterLevel";
    inline constexpr const char* unisonAmount    = "unisonAmount";
    inline constexpr const char* ampAttack       = "ampAttack";
    inline constexpr const char* ampDecay        = "ampDecay";
    inline constexpr const char* ampSustain      = "ampSustain";
    inline constexpr const char* ampRelease      = "ampRelease";
    inline constexpr const char* cutoffFreq      = "cutoffFreq";
    inline constexpr const char* filterResonance = "filterResonance";
    inline constexpr const char* filterType      = "filterType";
    inline constexpr const char* tremoloFreq     = "tremoloFreq";
    inline constexpr const char* tremoloDepth    = "tremoloDepth";
    inline constexpr const char* chorusRate      = "chorusRate";
    inline constexpr const char* chorusDepth     = "chorusDepth";
    inline constexpr const char* chorusMix       = "chorusMix";
    inline constexpr const char* waveform        = "waveform";
    inline constexpr const char* filterEnabled   = "filterEnabled";
    inline constexpr const char* tremoloEnabled  = "tremoloEnabled";
    inline constexpr const char* chorusEnabled   = "chorusEnabled";
    inline constexpr const char* reverbEnabled   = "reverbEnabled";
    inline constexpr const char* reverbMix       = "reverbMix";
    inline constexpr const char* reverbDecay     = "reverbDecay";
    inline constexpr const char* voiceMode       = "voiceMode";
}
