/*
 * Checks the placement of the editor's background artwork and how the toggle artwork sits on it,
 * using the background PNG loaded through ImageCache. Two tests scan the image itself: one checks
 * that the maker's logo lies wholly inside the area that opens the About panel, and one checks the
 * exact edge of the light strip along the bottom. ToggleBoard rebuilds the editor's layout of
 * switches and waveform buttons. The last test renders it with the buttons hidden and then shown,
 * in both toggle states, and compares the pixels just around each button. TearDown releases cached
 * images that are no longer referenced after each test.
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
    // The background is stretched into this size, so every editor coordinate below is relative to
    // 800 × 375.
    constexpr int editorWidth = 800, editorHeight = 375;
    const juce::Colour navy (0xff232c45);
    const juce::Colour accentOrange (0xffff823f);

    juce::Image background()
    {
        return juce::ImageCache::getFromMemory (BinaryData::velorine_bg_png, BinaryData::velorine_bg_pngSize);
    }

    // Background pixels back to the editor's coordinates, which show the image at about half size.
    juce::Point<float> inEditor (int imageX, int imageY, const juce::Image& image)
    {
        // Scales each axis separately by editor size over image size, matching the stretchToFit
        // drawing in ToggleBoard::paint.
        return { imageX * (float) editorWidth / (float) image.getWidth(),
                 imageY * (float) editorHeight / (float) image.getHeight() };
    }

    // light picks the light or the dark switch artwork. constructedSize is passed to ImageToggle
    // as both of its size arguments and may differ from the bounds, as with FILTER (16 against
    // 13).
    struct SwitchPlace { const char* name; bool light; int constructedSize; juce::Rectangle<int> bounds; };
    const SwitchPlace switchPlaces[] = {
        { "Tremolo", true, 14, { 588, 90, 14, 14 } },
        { "Chorus", true, 14, { 605, 160, 14, 14 } },
        { "FILTER", false, 16, { 438, 199, 13, 13 } },
        { "Reverb", true, 14, { 605, 240, 14, 14 } },
    };

    // x is the left edge of each tile; the y position and the size shared by all tiles follow
    // below.
    struct WaveformPlace { const char* name; const char* off; int offSize; const char* on; int onSize; int x; };
    const WaveformPlace waveformPlaces[] = {
        { "Saw", BinaryData::sawtooth_png, BinaryData::sawtooth_pngSize, BinaryData::sawtooth_on_png, BinaryData::sawtooth_on_pngSize, 242 },
        { "Tri", BinaryData::triangle_png, BinaryData::triangle_pngSize, BinaryData::triangle_on_png, BinaryData::triangle_on_pngSize, 297 },
        { "Sin", BinaryData::sine_png, BinaryData::sine_pngSize, BinaryData::sine_on_png, BinaryData::sine_on_pngSize, 352 },
        { "Sqr", BinaryData::square_png, BinaryData::square_pngSize, BinaryData::square_on_png, BinaryData::square_on_pngSize, 407 },
        { "Pulse", BinaryData::pulse_png, BinaryData::pulse_pngSize, BinaryData::pulse_on_png, BinaryData::pulse_on_pngSize, 462 },
    };
    constexpr int waveformY = 125, waveformWidth = 55, waveformHeight = 35;

    // The editor's area as the editor draws it, with the switches and waveform buttons in place.
    class ToggleBoard : public juce::Component
    {
    public:
        ToggleBoard() : image (background())
        {
            for (const auto& place : switchPlaces)
            {
                using namespace BinaryData;
                // Only the artwork pair differs between the branches; the name and the constructed
                // size are the same.
                auto toggle = place.light
                    ? std::make_unique<ImageToggle> (place.name, toggle_light_png, (size_t) toggle_light_pngSize,
                                                     toggle_light_on_png, (size_t) toggle_light_on_pngSize,
                                                     place.constructedSize, place.constructedSize)
                    : std::make_unique<ImageToggle> (place.name, toggle_dark_png, (size_t) toggle_dark_pngSize,
                                                     toggle_dark_on_png, (size_t) toggle_dark_on_pngSize,
                                                     place.constructedSize, place.constructedSize);
                // The board shows the buttons while the vector below owns them.
                addAndMakeVisible (*toggle);
                toggle->setBounds (place.bounds);
                buttons.push_back (std::move (toggle));
            }

            for (const auto& place : waveformPlaces)
            {
                auto button = std::make_unique<WaveformToggle> (place.name, place.off, (size_t) place.offSize,
                                                                place.on, (size_t) place.onSize);
                addAndMakeVisible (*button);
                button->setBounds (place.x, waveformY, waveformWidth, waveformHeight);
                buttons.push_back (std::move (button));
            }

            // 800 × 375, the editor's size, so rendering the board reproduces the editor's pixels.
            setSize (editorWidth, editorHeight);
        }

        void paint (juce::Graphics& g) override
        {
            // stretchToFit fills the bounds whatever the image's aspect, the same mapping that
            // inEditor undoes.
            g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }

        void showAll (bool on)
        {
            // dontSendNotification changes only what the button draws and calls no listeners.
            for (auto& b : buttons)
                b->setToggleState (on, juce::dontSendNotification);
        }

        void showButtons (bool visible)
        {
            // Hiding every button lets the same board render the bare background for comparison.
            for (auto& b : buttons)
                b->setVisible (visible);
        }

    private:
        juce::Image image;
        std::vector<std::unique_ptr<juce::Button>> buttons;
    };

    class ArtworkLayout : public testing::Test
    {
    protected:
        void SetUp() override { juceEnvironment(); }
        void TearDown() override { juce::ImageCache::releaseUnusedImages(); }
    };
}

// Maps each image pixel into editor coordinates and keeps only those in the title band right of
// the mode selector. Any pixel there that is not navy must fall inside logoArea, and enough of
// them must be orange and white to show that both the mark and the name are there.
TEST_F (ArtworkLayout, MakersLogoLiesInsideTheAreaThatOpensTheAboutPanel)
{
    const auto image = background();
    const juce::Rectangle<float> logoArea (650.0f, 10.0f, 140.0f, 40.0f);
    constexpr int titleBandBottom = 55, rightOfTheModeSelector = 530;

    int orangePixels = 0, whitePixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto position = inEditor (x, y, image);
            if (position.y >= titleBandBottom || position.x < rightOfTheModeSelector)
                continue;

            const auto pixel = image.getPixelAt (x, y);
            // Tolerance 2 lets the navy field pass despite slight compression noise.
            if (coloursMatch (pixel, navy, 2))
                continue;

            // ASSERT stops at the first stray pixel and reports it in image coordinates.
            ASSERT_TRUE (logoArea.contains (position)) << x << ", " << y;
            orangePixels += coloursMatch (pixel, accentOrange, 10) ? 1 : 0;
            whitePixels += coloursMatch (pixel, juce::Colours::white, 10) ? 1 : 0;
        }
    }

    EXPECT_GT (orangePixels, 200) << "the mark";
    EXPECT_GT (whitePixels, 200) << "the maker's name";
}

// The 98 is counted in image pixels, not in editor pixels.
TEST_F (ArtworkLayout, LightGreyStripRunsAlongTheBottom98Pixels)
{
    const auto image = background();
    const auto stripTop = image.getHeight() - 98;
    const auto strip = image.getPixelAt (0, stripTop);

    EXPECT_GT (strip.getBrightness(), 0.8f);
    EXPECT_LT (strip.getSaturation(), 0.1f);

    // Samples every seventh row and every fifth column; each must equal the strip's first pixel
    // exactly, so the strip is one flat colour.
    for (int y = stripTop; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 5)
            ASSERT_EQ (image.getPixelAt (x, y), strip) << x << ", " << y;

    // The row just above must be dark, which places the strip's top edge exactly at stripTop.
    for (int x = 0; x < image.getWidth(); x += 5)
        ASSERT_LT (image.getPixelAt (x, stripTop - 1).getBrightness(), 0.5f) << x;
}

// For each switch, the pixel at its top-left corner in the rendered board is taken as the colour
// the artwork ends in. The bare background two pixels outside each side must match it. The left
// and top use x - 2 and y - 2, and the right and bottom use getRight() + 1 and getBottom() + 1,
// because getRight and getBottom already lie one pixel outside the bounds.
TEST_F (ArtworkLayout, SwitchesAndWaveformTilesBlendIntoThePanelsBeneathThem)
{
    ToggleBoard board;
    board.showButtons (false);
    // Rendered before the loop with every button hidden; it serves both toggle states.
    const auto bare = renderComponent (board);
    board.showButtons (true);

    for (bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        board.showAll (on);
        const auto rendered = renderComponent (board);

        for (const auto& place : switchPlaces)
        {
            SCOPED_TRACE (place.name);
            const auto b = place.bounds;
            const auto surround = rendered.getPixelAt (b.getX(), b.getY());
            const juce::Point<int> outside[] = { { b.getX() - 2, b.getCentreY() }, { b.getRight() + 1, b.getCentreY() },
                                                 { b.getCentreX(), b.getY() - 2 }, { b.getCentreX(), b.getBottom() + 1 } };
            for (auto p : outside)
                EXPECT_TRUE (coloursMatch (bare.getPixelAt (p.x, p.y), surround, 8))
                    << p.toString() << ": " << bare.getPixelAt (p.x, p.y).toDisplayString (false)
                    << " against " << surround.toDisplayString (false);
        }

        for (const auto& place : waveformPlaces)
        {
            SCOPED_TRACE (place.name);
            // The top row of a tile is sampled 8 px in from its left edge; the bare background at
            // the middle of the left edge and 2 px above the top edge must match that colour.
            constexpr int freeSide = 8;
            const auto tileCorner = rendered.getPixelAt (place.x + freeSide, waveformY);
            // x + 2 lies inside the tile's bounds, but the bare image has no tiles, so it shows
            // the background there.
            EXPECT_TRUE (coloursMatch (bare.getPixelAt (place.x + 2, waveformY + waveformHeight / 2), tileCorner, 8));
            EXPECT_TRUE (coloursMatch (bare.getPixelAt (place.x + waveformWidth / 2, waveformY - 2), tileCorner, 8));
        }

        // Saved at 1× and 2× for each state, so the blend can be checked by eye at both scales.
        saveRendering (rendered, on ? "toggles on the background, all on" : "toggles on the background, all off");
        saveRendering (renderComponent (board, 2.0f), on ? "toggles on the background, all on, 2x"
                                                          : "toggles on the background, all off, 2x");
    }
}
