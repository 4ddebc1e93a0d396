#pragma once

#include <juce_graphics/juce_graphics.h>

// A colour written 0xAARRGGBB. This JUCE's juce::Colour cannot be built at compile time, so the
// controls keep their colours as numbers and turn them into juce::Colour where they draw: nothing
// of ours is constructed when the plug-in is loaded.
struct Argb
{
    juce::uint32 value;

    operator juce::Colour() const noexcept { return juce::Colour (value); }
};
