/*
 * Draws effect switches from a pair of embedded images. loadToggleImage turns raw data into cached
 * images, drawToggleImage picks the one matching the toggle state, and the look-and-feel draws a
 * rounded coloured box with the button text when that image is null. ImageToggle loads both images
 * into its own look-and-feel, installs it and sizes itself, and detaches it when destroyed.
 */
#include "ImageToggle.h"

#include <limits>

juce::Image loadToggleImage (const void* data, std::size_t size)
{
    // The cache takes an int size, so larger data, like null data, yields a null image and the
    // button draws its fallback box.
    if (data == nullptr || size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return {};

    return juce::ImageCache::getFromMemory (data, static_cast<int> (size));
}

bool drawToggleImage (juce::Graphics& g, const juce::Button& button,
                      const juce::Image& offImage, const juce::Image& onImage)
{
    // On and off are chosen only by toggle state; a null image for that state makes the caller
    // draw the fallback.
    const auto& image = button.getToggleState() ? onImage : offImage;

    if (! image.isValid())
        return false;

    g.drawImageWithin (image, 0, 0, button.getWidth(), button.getHeight(),
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    return true;
}

ImageToggleLookAndFeel::~ImageToggleLookAndFeel() = default;

// Hovering and pressing deliberately change nothing: the image alone shows the state.
void ImageToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                               bool /*shouldDrawButtonAsHighlighted*/,
                                               bool /*shouldDrawButtonAsDown*/)
{
    if (drawToggleImage (g, button, offImage, onImage))
        return;

    constexpr float cornerSize = 4.0f;
    const auto area = button.getLocalBounds().toFloat();

    // Fallback colours: orange when on, grey when off, with the button text in white.
    g.setColour (button.getToggleState() ? juce::Colours::orange : juce::Colours::grey);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (juce::Colours::white);
    g.drawText (button.getButtonText(), area, juce::Justification::centred, true);
}

ImageToggle::ImageToggle (const juce::String& buttonName,
                          const void* offImageData, std::size_t offImageSize,
                          const void* onImageData, std::size_t onImageSize,
                          int width, int height)
    : juce::ToggleButton (buttonName),
      toggleWidth (width),
      toggleHeight (height)
{
    lookAndFeel.offImage = loadToggleImage (offImageData, offImageSize);
    lookAndFeel.onImage = loadToggleImage (onImageData, onImageSize);
    // Installed on this button alone, after both images are loaded into it.
    setLookAndFeel (&lookAndFeel);
    setSize (toggleWidth, toggleHeight);
}

ImageToggle::~ImageToggle()
{
    // The look-and-feel is a member and dies before the button's base, so detach it first.
    setLookAndFeel (nullptr);
}
