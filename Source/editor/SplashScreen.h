#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about panel: an opaque panel over the whole editor with the title, the version, a credit
// line and two links. A click on it outside the home-page link hides it again.
class VelorineSplashScreen : public juce::Component
{
public:
    VelorineSplashScreen (const juce::String& version, const juce::String& architecture);
    ~VelorineSplashScreen() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label titleLabel;
    juce::Label versionLabel;
    juce::Label creditLabel;
    juce::HyperlinkButton productLink;
    juce::HyperlinkButton websiteLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorineSplashScreen)
};
