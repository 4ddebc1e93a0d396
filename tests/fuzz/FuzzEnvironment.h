#pragma once

#include "PluginProcessor.h"

// What every fuzz target needs before its first input, and the check it makes after each one.
namespace FuzzEnvironment
{
    // A home folder of the process's own (the plug-in reads and writes its preset file there,
    // never in the user's), JUCE's message manager, and standard output muted: the diagnostic
    // lines would otherwise take most of the run time. Safe to call more than once.
    void setUp();

    // The folder in which the plug-in keeps its preset file.
    juce::File presetFolder();

    // Plays a chord through a few blocks and stops the run, with a report, at the first output
    // sample that is NaN, infinite, subnormal or beyond full scale. Leaves no note sounding.
    void requirePlayable (VelorineAudioProcessor& processor);

    // Stops the run with a report: a finding that no sanitizer would catch by itself.
    [[noreturn]] void fail (const char* what);
}
