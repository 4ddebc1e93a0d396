/*
 * Tests the image toggle and the waveform toggle by rendering them off screen, sampling pixels,
 * and sending clicks. The fixture starts the framework environment before each test and releases
 * unused cached images after it. Cached images are keyed by data address, and some tests decode
 * local buffers. Helpers encode one-colour PNGs, build the two standard buttons from embedded
 * images, and compare pixels exactly. Renderings are also saved so they can be inspected by eye.
 */
#include "editor/ImageToggle.h"
#include "editor/WaveformToggle.h"
#include "BinaryData.h"
#include "JuceEnvironment.h"
#include "RenderedImages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // Colours compared with coloursMatch, which takes a tolerance, so small blending differences
    // still match.
    const juce::Colour accentOrange (0xffff823f);
    const juce::Colour lightPanelBlue (0xff3a4a6f);
    const juce::Colour panelBlue (0xff2d3a5c);
    const juce::Colour transparent (0x00000000);

    class ImageToggles : public testing::Test
    {
    protected:
        void SetUp() override { juceEnvironment(); }

        // The cache keys images by data address; test data must not outlive its entry.
        void TearDown() override { juce::ImageCache::releaseUnusedImages(); }
    };

    // A solid-colour PNG lets a test know every pixel it should see after drawing.
    juce::MemoryBlock encodedPng (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);

        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return stream.getMemoryBlock();
    }

    // The 14 × 14 size comes from the constructor, with no setSize call.
    std::unique_ptr<ImageToggle> lightSwitch()
    {
        return std::make_unique<ImageToggle> ("Tremolo", BinaryData::toggle_light_png, (size_t) BinaryData::toggle_light_pngSize,
                                              BinaryData::toggle_light_on_png, (size_t) BinaryData::toggle_light_on_pngSize, 14, 14);
    }

    std::unique_ptr<WaveformToggle> sineButton()
    {
        // A waveform toggle gets no size from its constructor, so it is sized to 55 × 35 after
        // construction.
        auto button = std::make_unique<WaveformToggle> ("Sin", BinaryData::sine_png, (size_t) BinaryData::sine_pngSize,
                                                        BinaryData::sine_on_png, (size_t) BinaryData::sine_on_pngSize);
        button->setSize (55, 35);
        return button;
    }

    bool isGrey (juce::Colour c)
    {
        constexpr int maximumTint = 20;
        // Opaque, with red and green within 20 of blue and brightness above 0.4; (180, 185, 190)
        // passes, while an orange pixel fails on the red distance.
        return c.getAlpha() == 255 && std::abs (c.getRed() - c.getBlue()) < maximumTint
            && std::abs (c.getGreen() - c.getBlue()) < maximumTint && c.getBrightness() > 0.4f;
    }

    bool identical (const juce::Image& a, const juce::Image& b)
    {
        // Bounds are compared first so the pixel loop never reads outside the smaller image.
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    const juce::Image& onImageOf (ImageToggle& toggle)
    {
        // dynamic_cast on a reference throws std::bad_cast if the toggle uses a different
        // look-and-feel class.
        return dynamic_cast<ImageToggleLookAndFeel&> (toggle.getLookAndFeel()).onImage;
    }
}

TEST_F (ImageToggles, SwitchTakesItsSizeFromTheConstructor)
{
    auto toggle = lightSwitch();

    EXPECT_EQ (toggle->getBounds(), juce::Rectangle<int> (0, 0, 14, 14));
    EXPECT_EQ (toggle->getName(), "Tremolo");
    EXPECT_EQ (toggle->getButtonText(), "Tremolo");
    EXPECT_FALSE (toggle->getToggleState());
    EXPECT_EQ (toggle->getRadioGroupId(), 0);
}

TEST_F (ImageToggles, SwitchesShowTheirImageFilledToTheButton)
{
    struct Case
    {
        const char* name;
        const char* offData; int offSize;
        const char* onData; int onSize;
        // The dark case is built at one size and placed at another, to check that the image
        // follows the bounds set later.
        int constructedSize, placedSize;
        juce::Colour surround;
    };
    const Case cases[] = {
        { "light", BinaryData::toggle_light_png, BinaryData::toggle_light_pngSize,
          BinaryData::toggle_light_on_png, BinaryData::toggle_light_on_pngSize, 14, 14, lightPanelBlue },
        { "dark, built at 16 and placed at 13", BinaryData::toggle_dark_png, BinaryData::toggle_dark_pngSize,
          BinaryData::toggle_dark_on_png, BinaryData::toggle_dark_on_pngSize, 16, 13, panelBlue },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ImageToggle toggle ("Switch", c.offData, (size_t) c.offSize, c.onData, (size_t) c.onSize,
                            c.constructedSize, c.constructedSize);
        toggle.setBounds (0, 0, c.placedSize, c.placedSize);
        // The middle pixel: 7 for the 14-pixel button, 6 for the 13-pixel one.
        const auto centre = c.placedSize / 2;

        const auto off = renderComponent (toggle);
        EXPECT_TRUE (isGrey (off.getPixelAt (centre, centre))) << off.getPixelAt (centre, centre).toDisplayString (true);
        // The surround colour at the corner pixel shows that the image was drawn up to the corner.
        EXPECT_TRUE (coloursMatch (off.getPixelAt (0, 0), c.surround, 6)) << "the image reaches the button's corner";

        toggle.setToggleState (true, juce::dontSendNotification);
        const auto on = renderComponent (toggle);
        EXPECT_TRUE (coloursMatch (on.getPixelAt (centre, centre), accentOrange, 8));
        EXPECT_TRUE (coloursMatch (on.getPixelAt (c.placedSize - 1, c.placedSize - 1), c.surround, 6));

        saveRendering (off, juce::String ("switch ") + c.name + " off");
        saveRendering (on, juce::String ("switch ") + c.name + " on");
        saveRendering (renderComponent (toggle, 8.0f), juce::String ("switch ") + c.name + " on, 8x");
    }
}

TEST_F (ImageToggles, ImageSmallerThanTheButtonKeepsItsSizeAndIsCentred)
{
    const auto red = juce::Colour (0xffff0000);
    const auto data = encodedPng (10, 10, red);
    // The same 10 × 10 data serves both states in a 30 × 30 button.
    ImageToggle toggle ("Small", data.getData(), data.getSize(), data.getData(), data.getSize(), 30, 30);

    const auto image = renderComponent (toggle);

    // Centred, the image covers 10..19 on each axis, so pixels 9 and 20 stay transparent.
    EXPECT_EQ (image.getPixelAt (9, 9), transparent);
    EXPECT_EQ (image.getPixelAt (10, 10), red);
    EXPECT_EQ (image.getPixelAt (19, 19), red);
    EXPECT_EQ (image.getPixelAt (20, 20), transparent);
}

TEST_F (ImageToggles, WaveformImageShrinksToTheButtonHeightAndIsCentred)
{
    auto button = sineButton();
    const auto image = renderComponent (*button);
    // The middle row of the 35-pixel height.
    constexpr int middle = 17;

    // 229 x 205 at 35 / 205 is about 39 pixels wide, leaving about 8 free on each side.
    for (int x : { 0, 6 })
        EXPECT_EQ (image.getPixelAt (x, middle).getAlpha(), 0) << x;
    // 229 × 35 / 205 ≈ 39 pixels wide, starting at (55 - 39) / 2 = 8, so columns 8..46 are
    // covered.
    for (int x : { 9, 27, 46 })
        EXPECT_EQ (image.getPixelAt (x, middle).getAlpha(), 255) << x;
    for (int x : { 49, 54 })
        EXPECT_EQ (image.getPixelAt (x, middle).getAlpha(), 0) << x;

    // The top and bottom rows are covered, so the image fills the full button height.
    EXPECT_EQ (image.getPixelAt (27, 0).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (27, 34).getAlpha(), 255);
}

TEST_F (ImageToggles, WaveformStrokeTurnsOrangeWhenOn)
{
    auto button = sineButton();

    const auto countOrange = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += coloursMatch (image.getPixelAt (x, y), accentOrange, 40) ? 1 : 0;
        return count;
    };

    const auto off = renderComponent (*button);
    button->setToggleState (true, juce::dontSendNotification);
    const auto on = renderComponent (*button);

    // With no orange pixel in the off image, every orange pixel counted later comes from the on
    // state.
    EXPECT_EQ (countOrange (off), 0);
    EXPECT_GT (countOrange (on), 40);

    saveRendering (off, "waveform sine off");
    saveRendering (on, "waveform sine on");
    saveRendering (renderComponent (*button, 8.0f), "waveform sine on, 8x");
}

TEST_F (ImageToggles, HoveringOrPressingChangesNothingOnScreen)
{
    auto toggle = lightSwitch();
    auto waveform = sineButton();
    const std::vector<juce::Button*> buttons { toggle.get(), waveform.get() };

    for (auto* button : buttons)
    {
        SCOPED_TRACE (button->getName());
        for (bool on : { false, true })
        {
            button->setToggleState (on, juce::dontSendNotification);
            // Each state is drawn from the same toggle state, so only the hover or press state
            // differs between renders.
            button->setState (juce::Button::buttonNormal);
            const auto normal = renderComponent (*button);

            button->setState (juce::Button::buttonOver);
            EXPECT_TRUE (identical (renderComponent (*button), normal)) << "hovered";
            button->setState (juce::Button::buttonDown);
            EXPECT_TRUE (identical (renderComponent (*button), normal)) << "pressed";
        }
    }
}

TEST_F (ImageToggles, SwitchWithoutImagesShowsALabelledBox)
{
    const char garbage[] = "not an image";
    struct Case { const char* name; const void* data; size_t size; };
    const Case cases[] = { { "undecodable data", garbage, sizeof (garbage) }, { "no data", nullptr, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A 70 × 24 box, wide enough for the name to be written inside it.
        ImageToggle toggle ("FILTER", c.data, c.size, c.data, c.size, 70, 24);

        const auto off = renderComponent (toggle);
        // The fill is grey when off and orange when on, sampled near the left edge at mid-height.
        EXPECT_EQ (off.getPixelAt (3, 12), juce::Colours::grey);
        // A corner alpha below 255 shows the box's corner is rounded.
        EXPECT_LT (off.getPixelAt (0, 0).getAlpha(), 255) << "rounded corner";

        toggle.setToggleState (true, juce::dontSendNotification);
        const auto on = renderComponent (toggle);
        EXPECT_EQ (on.getPixelAt (3, 12), juce::Colours::orange);

        int whitePixels = 0;
        for (int y = 0; y < on.getHeight(); ++y)
            for (int x = 0; x < on.getWidth(); ++x)
                whitePixels += coloursMatch (on.getPixelAt (x, y), juce::Colours::white, 30) ? 1 : 0;
        EXPECT_GT (whitePixels, 20) << "the name is written in white";

        saveRendering (off, juce::String ("switch without images off, ") + c.name);
        saveRendering (on, juce::String ("switch without images on, ") + c.name);
    }
}

TEST_F (ImageToggles, WaveformButtonWithoutImagesDrawsNothingButStillClicks)
{
    const char garbage[] = "not an image";
    WaveformToggle button ("Sin", garbage, sizeof (garbage), garbage, sizeof (garbage));
    button.setSize (55, 35);
    // Made visible so the click reaches the button.
    button.setVisible (true);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    for (bool on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = renderComponent (button);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y), transparent) << x << ", " << y;
    }

    button.setToggleState (false, juce::dontSendNotification);
    // Starting from off, a single click must turn the button on and run onClick once.
    clickComponent (button);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);
}

TEST_F (ImageToggles, SwitchClickFlipsItsState)
{
    auto toggle = lightSwitch();
    toggle->setVisible (true);

    clickComponent (*toggle);
    EXPECT_TRUE (toggle->getToggleState());
    clickComponent (*toggle);
    EXPECT_FALSE (toggle->getToggleState());
}

TEST_F (ImageToggles, WaveformButtonsFormOneRadioGroup)
{
    // A radio group works among siblings, so the three buttons share one parent.
    juce::Component parent;
    std::vector<std::unique_ptr<WaveformToggle>> buttons;
    std::vector<int> clicks (3, 0);

    for (size_t i = 0; i < 3; ++i)
    {
        buttons.push_back (sineButton());
        parent.addAndMakeVisible (*buttons.back());
        // i is captured by value so each button counts into its own slot.
        buttons.back()->onClick = [&clicks, i] { ++clicks[i]; };
    }

    for (const auto& b : buttons)
    {
        // Each waveform button comes with group 1001 and clicking that toggles its state, without
        // the test setting either.
        EXPECT_EQ (b->getRadioGroupId(), 1001);
        EXPECT_TRUE (b->getClickingTogglesState());
        EXPECT_FALSE (b->getToggleState());
    }

    clickComponent (*buttons[0]);
    EXPECT_TRUE (buttons[0]->getToggleState());
    EXPECT_EQ (clicks, (std::vector<int> { 1, 0, 0 }));

    // The button switched off by the group runs its click action as well.
    clickComponent (*buttons[1]);
    EXPECT_FALSE (buttons[0]->getToggleState());
    EXPECT_TRUE (buttons[1]->getToggleState());
    EXPECT_FALSE (buttons[2]->getToggleState());
    EXPECT_EQ (clicks, (std::vector<int> { 2, 1, 0 }));

    // Clicking the button that is on keeps it on and runs its action again.
    clickComponent (*buttons[1]);
    EXPECT_TRUE (buttons[1]->getToggleState());
    EXPECT_EQ (clicks, (std::vector<int> { 2, 2, 0 }));
}

TEST_F (ImageToggles, SwitchesBuiltFromTheSameDataShareTheDecodedImage)
{
    auto first = lightSwitch();
    auto second = lightSwitch();

    const juce::Image::BitmapData firstPixels (onImageOf (*first), juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData secondPixels (onImageOf (*second), juce::Image::BitmapData::readOnly);
    // Equal pixel pointers mean both toggles hold the one image decoded from the shared data.
    EXPECT_EQ (firstPixels.data, secondPixels.data);
}
