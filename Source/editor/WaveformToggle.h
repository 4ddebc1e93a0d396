#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

/** One of the five waveform buttons: a radio button drawn from a pair of embedded images. The
    editor places it and gives it its click action. */
class WaveformToggle : public juce::ToggleButton
{
public:
    /** Draws the off or on image; draws nothing at all when that image is missing. */
    class WaveformToggleLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ~WaveformToggleLookAndFeel() override;

        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        juce::Image offImage;
        juce::Image onImage;
    };

    static constexpr int radioGroup = 1001;

    WaveformToggle (const juce::String& buttonName,
                    const void* offImageData, std::size_t offImageSize,
                    const void* onImageData, std::size_t onImageSize);
    ~WaveformToggle() override;

private:
    WaveformToggleLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformToggle)
};
