#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

/** Decodes embedded image data through the framework's image cache, which keeps one decoded
    image per data address; returns a null image when the data does not decode. */
juce::Image loadToggleImage (const void* data, std::size_t size);

/** Draws the image for the button's state centred in the button, shrunk to fit but never
    enlarged. Returns false, drawing nothing, when that image is null. */
bool drawToggleImage (juce::Graphics& g, const juce::Button& button,
                      const juce::Image& offImage, const juce::Image& onImage);

/** The look of an effect switch: its off or on image, or a labelled box when the image is missing. */
class ImageToggleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~ImageToggleLookAndFeel() override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Image offImage;
    juce::Image onImage;
};

/** An on/off switch drawn from a pair of embedded images. Knows nothing of parameters: the
    editor binds it. */
class ImageToggle : public juce::ToggleButton
{
public:
    ImageToggle (const juce::String& buttonName,
                 const void* offImageData, std::size_t offImageSize,
                 const void* onImageData, std::size_t onImageSize,
                 int width, int height);
    ~ImageToggle() override;

private:
    ImageToggleLookAndFeel lookAndFeel;
    int toggleWidth;
    int toggleHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageToggle)
};
