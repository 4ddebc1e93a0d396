/*
 * Builds the voice-mode drop-down list and its flat look. The constructor adds two items, installs
 * the look-and-feel, colours the box and creates the attachment that keeps the box and the
 * voiceMode parameter in step in both directions. The look-and-feel draws the closed box as a
 * filled rounded rectangle with a chevron, and the popup as a bordered panel whose rows get a
 * translucent highlight and plain text. Its colourBox gives other lists the same colours with
 * their own fill.
 */
#include "editor/ModeSelector.h"
#include "editor/Argb.h"
#include "ParameterIDs.h"

namespace
{
    constexpr Argb popupBackgroundColour { 0xff2d3a5c };
    constexpr Argb popupOutlineColour { 0xff3a4a6f };
    constexpr Argb popupHighlightColour { 0x4c3a4a6f };
    constexpr Argb popupTextColour { 0xffffffff };

    constexpr Argb boxTextColour { 0xffffffff };
    constexpr Argb boxOutlineColour { 0xff2d3a5c };
    constexpr Argb boxArrowColour { 0xffff823f };
    constexpr Argb noFocusOutline { 0x00000000 };

    constexpr Argb modeBoxBackgroundColour { 0xff2d3a5c };

    // Item IDs must be nonzero; the attachment selects by item position, so the order of addItem
    // calls must match the parameter's choice order.
    constexpr int polyphonicItemId = 1;
    constexpr int monophonicItemId = 2;
}

//==============================================================================
void ModeSelector::RoundedComboBoxLookAndFeel::colourBox (juce::ComboBox& box, juce::Colour background)
{
    box.setColour (juce::ComboBox::backgroundColourId, background);
    box.setColour (juce::ComboBox::textColourId, boxTextColour);
    box.setColour (juce::ComboBox::outlineColourId, boxOutlineColour);
    box.setColour (juce::ComboBox::arrowColourId, boxArrowColour);
    // A fully transparent colour, so focus shows no ring.
    box.setColour (juce::ComboBox::focusedOutlineColourId, noFocusOutline);
}

void ModeSelector::RoundedComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (popupBackgroundColour);

    g.setColour (popupOutlineColour);
    // A 1-pixel border drawn over the fill.
    g.drawRect (0, 0, width, height, 1);
}

void ModeSelector::RoundedComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                  bool /*isSeparator*/, bool /*isActive*/,
                                                                  bool isHighlighted, bool /*isTicked*/,
                                                                  bool /*hasSubMenu*/, const juce::String& text,
                                                                  const juce::String& /*shortcutKeyText*/,
                                                                  const juce::Drawable* /*icon*/,
                                                                  const juce::Colour* textColour)
{
    // Deliberately plain: no tick, separator, submenu arrow, shortcut or icon, and inactive items
    // look like active ones.
    constexpr float itemFontHeight = 14.0f;
    constexpr int textIndent = 10;

    if (isHighlighted)
    {
        g.setColour (popupHighlightColour);
        g.fillRect (area);
    }

    // A colour supplied by the caller overrides the default white.
    g.setColour (textColour != nullptr ? *textColour : popupTextColour);
    g.setFont (itemFontHeight);

    // Text sits 10 pixels in from each side; jmax keeps the width non-negative for items narrower
    // than 20 pixels.
    const juce::Rectangle<int> textArea (area.getX() + textIndent, area.getY(),
                                         juce::jmax (0, area.getWidth() - 2 * textIndent),
                                         juce::jmax (0, area.getHeight()));
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
}

void ModeSelector::RoundedComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height,
                                                             bool /*isButtonDown*/, int /*buttonX*/, int /*buttonY*/,
                                                             int /*buttonW*/, int /*buttonH*/, juce::ComboBox& box)
{
    constexpr float cornerSize = 4.0f;
    constexpr float chevronThickness = 2.0f;

    // Fill and arrow colours come from the box, so each list keeps the colours colourBox gave it.
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), cornerSize);

    // Integer half height: a box of odd height puts the chevron on the upper of its two middle rows.
    const int middle = height / 2;

    juce::Path chevron;
    // Example: a 120 by 30 box gives the points (103, 13), (107, 18) and (112, 13).
    chevron.startNewSubPath (static_cast<float> (width - 17), static_cast<float> (middle - 2));
    chevron.lineTo (static_cast<float> (width - 13), static_cast<float> (middle + 3));
    chevron.lineTo (static_cast<float> (width - 8), static_cast<float> (middle - 2));

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (chevronThickness, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
}

//==============================================================================
ModeSelector::ModeSelector (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree)
{
    addAndMakeVisible (modeBox);

    modeBox.addItem ("Polyphonic", polyphonicItemId);
    modeBox.addItem ("Monophonic", monophonicItemId);

    // Installed on the box only, leaving this component's own look unchanged.
    modeBox.setLookAndFeel (&comboLookAndFeel);

    RoundedComboBoxLookAndFeel::colourBox (modeBox, modeBoxBackgroundColour);

    // Created after the items exist, so it can select the parameter's current choice at once.
    modeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        parameters, ParameterIDs::voiceMode, modeBox);
}

ModeSelector::~ModeSelector()
{
    // The look-and-feel is a member declared after the box: detach it before either goes.
    modeBox.setLookAndFeel (nullptr);
}

// Draws nothing itself; the box covers all but a 5-pixel border.
void ModeSelector::paint (juce::Graphics&)
{
}

void ModeSelector::resized()
{
    constexpr int boxInset = 5;
    // Keeps the box 5 pixels in from every edge.
    modeBox.setBounds (getLocalBounds().reduced (boxInset));
}
