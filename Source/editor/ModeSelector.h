#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The voice-mode drop-down list, bound to the voiceMode parameter.
class ModeSelector : public juce::Component
{
public:
    // The flat look of the editor's drop-down lists: a filled rounded box with an open chevron,
    // and a bordered popup list with a translucent highlight row and plain left-aligned text.
    class RoundedComboBoxLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        RoundedComboBoxLookAndFeel() = default;
        ~RoundedComboBoxLookAndFeel() override = default;

        // The colours the editor's drop-down lists share: white text, an orange chevron, an outline
        // in the panel's blue and no focus ring. Only the fill differs between them.
        static void colourBox (juce::ComboBox& box, juce::Colour background);

        void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                const juce::String& text, const juce::String& shortcutKeyText,
                                const juce::Drawable* icon, const juce::Colour* textColour) override;
        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                           int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedComboBoxLookAndFeel)
    };

    explicit ModeSelector (juce::AudioProcessorValueTreeState& parameterTree);
    ~ModeSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    juce::ComboBox modeBox;
    RoundedComboBoxLookAndFeel comboLookAndFeel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> modeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSelector)
};
