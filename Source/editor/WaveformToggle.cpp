#include "WaveformToggle.h"

#include "ImageToggle.h"

WaveformToggle::WaveformToggleLookAndFeel::~WaveformToggleLookAndFeel() = default;

void WaveformToggle::WaveformToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                                  bool /*shouldDrawButtonAsHighlighted*/,
                                                                  bool /*shouldDrawButtonAsDown*/)
{
    drawToggleImage (g, button, offImage, onImage);
}

WaveformToggle::WaveformToggle (const juce::String& buttonName,
                                const void* offImageData, std::size_t offImageSize,
                                const void* onImageData, std::size_t onImageSize)
    : juce::ToggleButton (buttonName)
{
    lookAndFeel.offImage = loadToggleImage (offImageData, offImageSize);
    lookAndFeel.onImage = loadToggleImage (onImageData, onImageSize);
    setLookAndFeel (&lookAndFeel);

    // Every button starts off, so joining the group switches no other button.
    setRadioGroupId (radioGroup);
}

WaveformToggle::~WaveformToggle()
{
    // The look-and-feel is a member and dies before the button's base, so detach it first.
    setLookAndFeel (nullptr);
}
