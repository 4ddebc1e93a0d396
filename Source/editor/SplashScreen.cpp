/*
 * Builds the about panel's children once and lays them out again on each resize. The constructor
 * adds three labels and two links and fixes their text, fonts and colours. resized then places the
 * title at a fixed offset from the top and every other child relative to the panel's width and
 * height. paint fills the whole panel, which is what makes the opaque flag valid. A mouse release
 * anywhere on the panel hides it, unless the release falls inside the website link's area.
 */
#include "editor/SplashScreen.h"
#include "editor/Argb.h"

namespace
{
    constexpr Argb panelColour { 0xff141414 };
    constexpr Argb linkColour { 0xffadd8e6 }; // the framework's light blue
    constexpr Argb textColour { 0xffffffff };

    // Each address serves as both the visible text of its link and the link's target.
    constexpr const char* productAddress = "https://quillfern.example/velorine";
    constexpr const char* websiteAddress = "https://quillfern.example";
    constexpr const char* creditText = "Designed and built by Quillfern";

    constexpr float titleFontHeight = 48.0f;
    constexpr float versionFontHeight = 18.0f;
    constexpr float creditFontHeight = 14.0f;
    constexpr float linkFontHeight = 16.0f;

    // Layout in pixels: the title's top edge, the height of each lower row, and how far the bottom
    // rows are inset from both sides.
    constexpr int titleTop = 100;
    constexpr int lineHeight = 20;
    constexpr int sideMargin = 10;

    // The text is set without a change notification, so styling never wakes listeners. Every label
    // gets the same text colour.
    void styleLabel (juce::Label& label, const juce::String& text, juce::Justification justification, juce::Font font)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, textColour);
    }

    void styleLink (juce::HyperlinkButton& link)
    {
        // The false keeps the given font as it is, rather than resizing it to fit the button's
        // height.
        link.setFont (juce::Font (linkFontHeight, juce::Font::plain), false, juce::Justification::centred);
        link.setColour (juce::HyperlinkButton::textColourId, linkColour);
    }
}

VelorineSplashScreen::VelorineSplashScreen (const juce::String& version, const juce::String& architecture)
    : productLink (productAddress, juce::URL (productAddress)),
      websiteLink (websiteAddress, juce::URL (websiteAddress))
{
    // Declared opaque because paint fills every pixel, so the framework need not paint what lies
    // behind the panel.
    setOpaque (true);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (creditLabel);
    addAndMakeVisible (productLink);
    addAndMakeVisible (websiteLink);

    // A version V and an architecture A give the text "Version V (A)".
    styleLabel (versionLabel, "Version " + version + " (" + architecture + ")", juce::Justification::centred,
                juce::Font (versionFontHeight, juce::Font::plain));
    // The title's font and text must be in place before the first layout, because resized measures
    // them to size the title.
    styleLabel (titleLabel, "VELORINE", juce::Justification::centredTop, juce::Font (titleFontHeight, juce::Font::bold));
    styleLabel (creditLabel, creditText, juce::Justification::centredTop, juce::Font (creditFontHeight, juce::Font::plain));

    styleLink (productLink);
    styleLink (websiteLink);
}

VelorineSplashScreen::~VelorineSplashScreen() = default;

void VelorineSplashScreen::mouseUp (const juce::MouseEvent& event)
{
    // The link's bounds and the event's position are both in this panel's coordinates, so they can
    // be compared directly. A release inside the link keeps the panel showing; any other release
    // hides it.
    if (websiteLink.getBounds().contains (event.getPosition()))
        return;

    // This only hides the panel: it stays alive and in place, and setVisible (true) shows it
    // again.
    setVisible (false);
}

void VelorineSplashScreen::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);

    // No colour is set for these outlines: they take the colour every paint call starts with.
    g.drawRect (websiteLink.getBounds(), 1);
    g.drawRect (titleLabel.getBounds(), 1);
}

void VelorineSplashScreen::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    // The title label is exactly as wide as its text, centred.
    const auto titleFont = titleLabel.getFont();
    const int titleWidth = titleFont.getStringWidth (titleLabel.getText());
    // Both widths are halved separately with integer division, so an odd title width shifts it
    // left by up to a pixel. For example, width 400 and title width 181 give x = 200 - 90 = 110.
    // The height is the font's height, truncated.
    titleLabel.setBounds (width / 2 - titleWidth / 2, titleTop, titleWidth, static_cast<int> (titleFont.getHeight()));

    // The version row is centred vertically: on a height of 300, its 20-pixel row spans 140 to
    // 160.
    versionLabel.setBounds (0, height / 2 - lineHeight / 2, width, lineHeight);
    // The bottom rows stack upwards from one row above the bottom edge: website at height - 40,
    // product at height - 60 and credit at height - 80. The lowest 20 pixels stay empty.
    websiteLink.setBounds (sideMargin, height - 2 * lineHeight, width - 2 * sideMargin, lineHeight);
    productLink.setBounds (sideMargin, height - 3 * lineHeight, width - 2 * sideMargin, lineHeight);
    creditLabel.setBounds (sideMargin, height - 4 * lineHeight, width - 2 * sideMargin, lineHeight);
}
