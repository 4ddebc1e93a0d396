/*
 * Tests the about panel built from a version string and an architecture string: five children in a
 * fixed order, with their fonts, colours and texts. It also tests a layout tied to the centre and
 * the bottom edge, a mouse release that hides the panel unless it lands on the home-page link, and
 * a rendering check. The fixture gives the panel the editor's 800 × 375 area and shows it before
 * each test. Children are looked up by index, so the accessors rely on the panel adding the title,
 * version line, credit, product link and website link in that order.
 */
#include "editor/SplashScreen.h"
#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Expected fill colour of the panel, compared against rendered corner pixels.
    const juce::Colour panelColour { 0xff141414 };

    class SplashScreenTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            juceEnvironment();
            panel.setBounds (0, 0, 800, 375);
            panel.setVisible (true);
        }

        // The children in the order the panel adds them.
        juce::Label& title() { return label (0); }
        juce::Label& versionLine() { return label (1); }
        juce::Label& credit() { return label (2); }
        juce::HyperlinkButton& productLink() { return link (3); }
        juce::HyperlinkButton& websiteLink() { return link (4); }

        void release (juce::Point<int> position)
        {
            // Sends only a mouse-up straight to the panel, using the same point as the down
            // position.
            panel.mouseUp (controls::mouseEvent (panel, position, position));
        }

        // These version and architecture strings come back in the version line as "Version 0.5.0
        // (x64)".
        VelorineSplashScreen panel { "0.5.0", "x64" };

    private:
        juce::Label& label (int index) { return *dynamic_cast<juce::Label*> (panel.getChildComponent (index)); }
        juce::HyperlinkButton& link (int index) { return *dynamic_cast<juce::HyperlinkButton*> (panel.getChildComponent (index)); }
    };

    int titleWidth()
    {
        // Width of the title text in the title's own 48-point bold font; the title's centred
        // bounds are built from it.
        return juce::Font (48.0f, juce::Font::bold).getStringWidth ("VELORINE");
    }
}

TEST_F (SplashScreenTest, ShowsTitleVersionCreditAndTwoLinks)
{
    ASSERT_EQ (panel.getNumChildComponents(), 5);
    EXPECT_TRUE (panel.isOpaque());

    EXPECT_EQ (title().getText(), "VELORINE");
    EXPECT_EQ (title().getFont().getHeight(), 48.0f);
    EXPECT_TRUE (title().getFont().isBold());
    EXPECT_EQ (title().getJustificationType().getFlags(), juce::Justification::centredTop);

    EXPECT_EQ (versionLine().getText(), "Version 0.5.0 (x64)");
    EXPECT_EQ (versionLine().getFont().getHeight(), 18.0f);
    EXPECT_FALSE (versionLine().getFont().isBold());
    EXPECT_EQ (versionLine().getJustificationType().getFlags(), juce::Justification::centred);

    EXPECT_FALSE (credit().getText().isEmpty());
    EXPECT_EQ (credit().getFont().getHeight(), 14.0f);
    EXPECT_EQ (credit().getJustificationType().getFlags(), juce::Justification::centredTop);

    for (auto* label : { &title(), &versionLine(), &credit() })
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white);
}

TEST_F (SplashScreenTest, LinksShowTheirOwnReservedAddresses)
{
    for (auto* link : { &productLink(), &websiteLink() })
    {
        SCOPED_TRACE (link->getButtonText());
        // Each link shows its own address as its text, and each domain sits under the reserved
        // ".example" top-level name.
        EXPECT_EQ (link->getButtonText(), link->getURL().toString (false));
        EXPECT_TRUE (link->getURL().getDomain().endsWith (".example"));
        EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), juce::Colours::lightblue);
        EXPECT_TRUE (link->isVisible());
    }

    // The two links must point to different addresses.
    EXPECT_NE (productLink().getURL().toString (false), websiteLink().getURL().toString (false));
}

TEST_F (SplashScreenTest, LaysOutFromTheCentreAndTheBottomEdge)
{
    struct Case { const char* name; int width, height; };
    const Case cases[] = { { "the editor's area", 800, 375 }, { "a smaller panel", 600, 300 }, { "an odd size", 641, 401 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        panel.setSize (c.width, c.height);

        // The title is centred horizontally using integer division: at a width of 641 its x is 320
        // minus half the text width, and its y is 100.
        EXPECT_EQ (title().getBounds(), juce::Rectangle<int> (c.width / 2 - titleWidth() / 2, 100, titleWidth(), 48));
        // The version line sits 10 above the vertical centre: 375 / 2 − 10 = 177, 300 / 2 − 10 =
        // 140, and 401 / 2 − 10 = 190.
        EXPECT_EQ (versionLine().getBounds(), juce::Rectangle<int> (0, c.height / 2 - 10, c.width, 20));
        // The credit and the two links stack 20 apart upward from the bottom edge, each inset 10
        // on both sides.
        EXPECT_EQ (credit().getBounds(), juce::Rectangle<int> (10, c.height - 80, c.width - 20, 20));
        EXPECT_EQ (productLink().getBounds(), juce::Rectangle<int> (10, c.height - 60, c.width - 20, 20));
        EXPECT_EQ (websiteLink().getBounds(), juce::Rectangle<int> (10, c.height - 40, c.width - 20, 20));
    }
}

TEST_F (SplashScreenTest, AtTheEditorsSizeLinesSitWhereTheEditorExpects)
{
    EXPECT_EQ (title().getY(), 100);
    // 177 is 375 / 2 − 10 with integer division; the last three values are 375 minus 80, 60 and
    // 40.
    EXPECT_EQ (versionLine().getY(), 177);
    EXPECT_EQ (credit().getY(), 295);
    EXPECT_EQ (productLink().getY(), 315);
    EXPECT_EQ (websiteLink().getY(), 335);
}

TEST_F (SplashScreenTest, ClickOutsideTheHomePageLinkHidesThePanel)
{
    struct Case { const char* name; juce::Point<int> position; bool staysShown; };
    // At 800 × 375 the home-page link spans x 10–789 and y 335–354. So x 790 and y 355 fall just
    // outside it, while its top-left corner is inside. The product link above it, at y 315–334,
    // still hides the panel.
    const Case cases[] = {
        { "bare background", { 50, 50 }, false },
        { "below the links", { 400, 370 }, false },
        { "home-page link's top-left corner", { 10, 335 }, true },
        { "inside the home-page link", { 400, 345 }, true },
        { "home-page link's right edge is outside", { 790, 345 }, false },
        { "home-page link's bottom edge is outside", { 400, 355 }, false },
        { "product link's area", { 400, 320 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The panel is shown again before each case, since an earlier case may have hidden it.
        panel.setVisible (true);
        release (c.position);
        EXPECT_EQ (panel.isVisible(), c.staysShown);
    }
}

TEST_F (SplashScreenTest, ShowingItAgainShowsTheSameTexts)
{
    release ({ 50, 50 });
    ASSERT_FALSE (panel.isVisible());

    // Hiding and reshowing the panel must leave the texts as they were set at construction.
    panel.setVisible (true);
    EXPECT_EQ (title().getText(), "VELORINE");
    EXPECT_EQ (versionLine().getText(), "Version 0.5.0 (x64)");
}

TEST_F (SplashScreenTest, RendersAsADarkPanelWithItsTexts)
{
    // Rendered over magenta, so corners that match the panel colour show the panel painted its
    // whole area.
    const auto image = controls::render (panel, juce::Colours::magenta);
    saveRendering (image, "about-panel");

    EXPECT_EQ (image.getPixelAt (5, 5), panelColour);
    EXPECT_EQ (image.getPixelAt (799, 374), panelColour);

    // Brightness above 0.6 marks text pixels against the dark fill; the loops return at the first
    // such pixel.
    auto hasLightPixels = [&image] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                    return true;
        return false;
    };

    EXPECT_TRUE (hasLightPixels (title().getBounds()));
    EXPECT_TRUE (hasLightPixels (versionLine().getBounds()));
    EXPECT_TRUE (hasLightPixels (credit().getBounds()));
    EXPECT_TRUE (hasLightPixels (productLink().getBounds()));
    EXPECT_TRUE (hasLightPixels (websiteLink().getBounds()));
    // Nothing light may appear in the top 95 rows, which lie above the title's top edge at y 100.
    EXPECT_FALSE (hasLightPixels ({ 0, 0, 800, 95 }));
}
