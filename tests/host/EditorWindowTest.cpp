#include "HostFixture.h"
#include "JuceEnvironment.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

// Opens the editor as a DAW does, through the VST3 view inside a window of the host's own, and
// looks at what reaches the screen. Needs an X display: the test command runs it under a virtual
// X server.
namespace
{
    const juce::Point<int> windowPosition { 40, 30 };
    constexpr int editorWidth = 800;
    constexpr int editorHeight = 375;
    constexpr int pollIntervalMs = 100;
    constexpr int pollAttempts = 100;

    const juce::Colour navyColour { 0xff232c45 };
    const juce::Colour innerDiscColour { 0xff495876 };
    const juce::Colour whiteKeyColour { 0xffffffff };

    struct Probe { const char* name; juce::Point<int> at; juce::Colour expected; };
    const Probe probes[] = {
        { "background: the title band", { 230, 30 }, navyColour },
        { "a knob: the attack knob's centre", { 40, 265 }, innerDiscColour },
        { "the keyboard strip: a white key", { 50, 370 }, whiteKeyColour },
    };

    bool looksLike (juce::Colour actual, juce::Colour expected)
    {
        constexpr int tolerance = 24;
        return std::abs (actual.getRed() - expected.getRed()) + std::abs (actual.getGreen() - expected.getGreen())
             + std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    }

    juce::Image grabScreen (juce::Rectangle<int> area)
    {
        const auto pixels = XDisplay::grabScreen (area.getX(), area.getY(), area.getWidth(), area.getHeight());

        if (pixels.size() != static_cast<size_t> (area.getWidth() * area.getHeight()))
            return {};

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour (pixels[static_cast<size_t> (y * area.getWidth() + x)]));
        return image;
    }

    bool showsTheEditor (const juce::Image& shot)
    {
        if (! shot.isValid())
            return false;

        for (const auto& p : probes)
            if (! looksLike (shot.getPixelAt (p.at.x, p.at.y), p.expected))
                return false;
        return true;
    }

    // Kept in the build tree; scripts/update-screenshot.sh copies it into the documentation.
    void keepScreenshot (const juce::Image& shot)
    {
        const auto file = juce::File (VELORINE_RENDER_DIR).getChildFile ("editor-window.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        juce::FileOutputStream stream (file);
        if (stream.openedOk())
            juce::PNGImageFormat().writeImageToStream (shot, stream);
    }
}

TEST (EditorWindow, OpensThroughTheHostAndDrawsTheWholeEditorOnScreen)
{
    XDisplay::installForgivingErrorHandler();
    auto instance = VelorineHost::load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), editorWidth);
    EXPECT_EQ (editor->getHeight(), editorHeight);

    // The pointer starts in the middle of the screen, where it would show a key as hovered.
    XDisplay::movePointerTo (0, 0);
    editor->setTopLeftPosition (windowPosition);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // The plug-in draws into its own window through the host's run loop: let it run until the
    // screen shows the editor, or give up.
    juce::Image shot;
    for (int attempt = 0; attempt < pollAttempts && ! showsTheEditor (shot); ++attempt)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (pollIntervalMs);
        shot = grabScreen (editor->getScreenBounds());
    }

    ASSERT_TRUE (shot.isValid()) << "no X display to grab";
    keepScreenshot (shot);

    for (const auto& p : probes)
    {
        SCOPED_TRACE (p.name);
        EXPECT_TRUE (looksLike (shot.getPixelAt (p.at.x, p.at.y), p.expected))
            << shot.getPixelAt (p.at.x, p.at.y).toDisplayString (false);
    }

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (pollIntervalMs);
    instance.reset();
}
