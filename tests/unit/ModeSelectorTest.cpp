/*
 * Tests ModeSelector, a combo box bound to the processor's voice mode parameter, and its
 * RoundedComboBoxLookAndFeel. The fixture builds the selector on a real processor's parameter tree
 * at 120 x 45, and the box tests reach the combo box as its first child. Drawing tests either
 * render the whole selector at four times scale and probe single pixels, or call the
 * look-and-feel's draw methods straight onto images. Ink is found by comparing pixels with a known
 * background within a small tolerance.
 */
#include "editor/ModeSelector.h"
#include "ControlTestSupport.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Colours expected in the renders; the highlight is partly transparent, so highlighted rows
    // are compared with it blended over the box colour.
    const juce::Colour editorColour { 0xff232c45 };
    const juce::Colour boxColour { 0xff2d3a5c };
    const juce::Colour arrowColour { 0xffff823f };
    const juce::Colour popupOutlineColour { 0xff3a4a6f };
    const juce::Colour highlightColour { 0x4c3a4a6f };

    constexpr float probeScale = 4.0f;

    // Maps selector coordinates to the 4x image by scaling and truncating, so (102, 24.5) reads
    // pixel (408, 98).
    juce::Colour probe (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt (static_cast<int> (x * probeScale), static_cast<int> (y * probeScale));
    }

    class ModeSelectorTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            juceEnvironment();
            // Built after the JUCE environment is set up, on the parameter tree of the processor
            // declared before it.
            selector = std::make_unique<ModeSelector> (processor.parameters);
            selector->setBounds (0, 0, 120, 45);
        }

        // The tests rely on the combo box being the selector's first child; the cast result is
        // dereferenced directly.
        juce::ComboBox& box() { return *dynamic_cast<juce::ComboBox*> (selector->getChildComponent (0)); }

        VelorineAudioProcessor processor;
        std::unique_ptr<ModeSelector> selector;
    };

    // A styled box drawn straight through the look-and-feel, for the states the selector hides.
    juce::Image drawBox (ModeSelector::RoundedComboBoxLookAndFeel& lookAndFeel, juce::ComboBox& box, bool isButtonDown)
    {
        // A cleared ARGB image the size of the box, so anything the look-and-feel leaves undrawn
        // stays transparent.
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, box.getWidth(), box.getHeight(), isButtonDown, 0, 0, box.getWidth(), box.getHeight(), box);
        return image;
    }

    // Returns true at the first pixel in the area that differs from the background beyond a
    // tolerance of 8, and false for an empty area.
    bool hasInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! controls::looksLike (image.getPixelAt (x, y), background, 8))
                    return true;
        return false;
    }

    juce::Image drawItem (juce::LookAndFeel& lookAndFeel, int width, int height, const juce::String& text,
                          bool highlighted, bool ticked)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // The row is painted over the box colour so its margins can be compared with it, or with
        // the highlight blended over it.
        g.fillAll (boxColour);
        // The flags mark the row as not a separator, active, without a submenu, and with no
        // shortcut, icon or text colour.
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, width, height }, false, true, highlighted, ticked, false,
                                       text, {}, nullptr, nullptr);
        return image;
    }
}

TEST_F (ModeSelectorTest, BoxFillsTheSelectorLessFivePixels)
{
    // The box is inset by 5 px on every side, 120 x 45 becoming 110 x 35, and item ids start at 1.
    EXPECT_EQ (box().getBounds(), juce::Rectangle<int> (5, 5, 110, 35));
    EXPECT_EQ (box().getNumItems(), 2);
    EXPECT_EQ (box().getItemText (0), "Polyphonic");
    EXPECT_EQ (box().getItemId (0), 1);
    EXPECT_EQ (box().getItemText (1), "Monophonic");
    EXPECT_EQ (box().getItemId (1), 2);
    EXPECT_EQ (box().getJustificationType().getFlags(), juce::Justification::centredLeft);

    // 8 - 10 would be negative, so the size stops at 0 while the 5 px offset stays.
    selector->setBounds (0, 0, 8, 8);
    EXPECT_EQ (box().getBounds(), juce::Rectangle<int> (5, 5, 0, 0));
}

TEST_F (ModeSelectorTest, FollowsAndSetsTheVoiceMode)
{
    EXPECT_EQ (box().getText(), "Polyphonic");

    // Normalised 1 selects the second item, and selecting id 1 stores a raw value of 0.
    processor.parameters.getParameter (ParameterIDs::voiceMode)->setValueNotifyingHost (1.0f);
    EXPECT_EQ (box().getText(), "Monophonic");

    box().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.parameters.getRawParameterValue (ParameterIDs::voiceMode)->load(), 0.0f);
}

TEST_F (ModeSelectorTest, DrawsAFilledBoxWithAnOrangeChevron)
{
    const auto image = controls::render (*selector, editorColour, probeScale);
    saveRendering (image, "mode-selector");

    // In the 110 x 35 box the chevron runs (93, 15) - (97, 20) - (102, 15); the box sits at (5, 5).
    struct Case { const char* name; float x, y; juce::Colour expected; };
    // Probes sit on the chevron's arms and tip, inside and below it, on the box body, just inside
    // the top-left corner that the rounding leaves in the editor colour, and in the 5 px margin.
    const Case cases[] = {
        { "left arm", 5 + 95.0f, 5 + 17.5f, arrowColour },
        { "tip", 5 + 97.0f, 5 + 19.5f, arrowColour },
        { "right arm", 5 + 99.5f, 5 + 17.5f, arrowColour },
        { "inside the chevron", 5 + 97.0f, 5 + 15.5f, boxColour },
        { "below the tip", 5 + 97.0f, 5 + 23.0f, boxColour },
        { "box body", 5 + 60.0f, 5 + 30.0f, boxColour },
        { "rounded corner", 5 + 0.2f, 5 + 0.2f, editorColour },
        { "selector margin", 2.0f, 20.0f, editorColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (controls::looksLike (probe (image, c.x, c.y), c.expected));
    }

    // The area is in 4x image pixels, covering selector x 8 to 68 and y 12 to 32, where the
    // selected mode's text is drawn.
    EXPECT_TRUE (hasInk (image, { 8 * 4, 12 * 4, 60 * 4, 20 * 4 }, boxColour)) << "the selected mode's text";
}

// Outline and focused outline are set to red so any border drawing would show; the pressed and
// released renders must match pixel for pixel, and neither may contain red.
TEST_F (ModeSelectorTest, PressingOrFocusChangesNothing)
{
    ModeSelector::RoundedComboBoxLookAndFeel lookAndFeel;
    juce::ComboBox styled;
    styled.setSize (110, 35);
    styled.setColour (juce::ComboBox::backgroundColourId, boxColour);
    styled.setColour (juce::ComboBox::arrowColourId, arrowColour);
    styled.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);
    styled.setColour (juce::ComboBox::focusedOutlineColourId, juce::Colours::red);

    const auto up = drawBox (lookAndFeel, styled, false);
    const auto down = drawBox (lookAndFeel, styled, true);

    for (int y = 0; y < up.getHeight(); ++y)
        for (int x = 0; x < up.getWidth(); ++x)
        {
            ASSERT_EQ (up.getPixelAt (x, y), down.getPixelAt (x, y)) << x << ", " << y;
            ASSERT_FALSE (controls::looksLike (up.getPixelAt (x, y), juce::Colours::red, 60)) << x << ", " << y;
        }
}

TEST_F (ModeSelectorTest, PopupIsFlatAndBordered)
{
    ModeSelector::RoundedComboBoxLookAndFeel lookAndFeel;
    constexpr int width = 110, rowHeight = 24;

    // Two 24 px rows plus 4 px above and below; the block ends the Graphics and its saved state,
    // which undoes the 4 px origin shift, before the image is read.
    juce::Image popup (juce::Image::ARGB, width, 2 * rowHeight + 8, true);
    {
        juce::Graphics g (popup);
        lookAndFeel.drawPopupMenuBackground (g, popup.getWidth(), popup.getHeight());
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, 4);
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, width, rowHeight }, false, true, false, true, false,
                                       "Polyphonic", {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, rowHeight, width, rowHeight }, false, true, true, false, false,
                                       "Monophonic", {}, nullptr, nullptr);
    }
    saveRendering (popup.rescaled (width * 4, popup.getHeight() * 4), "mode-selector-popup");

    // Opposite corners show the outline colour; (105, 6) lies in the ticked but unhighlighted
    // first row and shows plain box colour, and (105, 30) lies in the highlighted second row.
    EXPECT_EQ (popup.getPixelAt (0, 0), popupOutlineColour);
    EXPECT_EQ (popup.getPixelAt (width - 1, popup.getHeight() - 1), popupOutlineColour);
    EXPECT_EQ (popup.getPixelAt (width - 5, 6), boxColour);
    EXPECT_TRUE (controls::looksLike (popup.getPixelAt (width - 5, 4 + rowHeight + 2),
                                      controls::over (boxColour, highlightColour), 2));
}

// Rows keep 10 px bare at each side and draw no tick; the 18 px row has no room between its
// margins, so it shows no text, while the 60 px row cuts its long text short.
TEST_F (ModeSelectorTest, PopupItemsShowOnlyTheirText)
{
    ModeSelector::RoundedComboBoxLookAndFeel lookAndFeel;
    const auto shade = controls::over (boxColour, highlightColour);

    struct Case { const char* name; int width; const char* text; bool highlighted; bool ticked; bool expectText; };
    const Case cases[] = {
        { "plain row", 110, "Polyphonic", false, false, true },
        { "ticked row has no tick", 110, "Polyphonic", false, true, true },
        { "highlighted row", 110, "Monophonic", true, false, true },
        { "text too wide is cut short", 60, "A very long preset name indeed", false, false, true },
        { "row narrower than 20 px shows nothing", 18, "Monophonic", true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = drawItem (lookAndFeel, c.width, 24, c.text, c.highlighted, c.ticked);
        const auto background = c.highlighted ? shade : boxColour;

        // For the 18 px row the two 10 px margin areas overlap and together cover the whole row.
        EXPECT_FALSE (hasInk (image, { 0, 0, juce::jmin (10, c.width), 24 }, background)) << "left margin";
        EXPECT_FALSE (hasInk (image, { juce::jmax (0, c.width - 10), 0, juce::jmin (10, c.width), 24 }, background)) << "right margin";
        EXPECT_EQ (hasInk (image, { 0, 0, c.width, 24 }, background), c.expectText);
    }
}
