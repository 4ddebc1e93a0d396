#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Helpers for tests that paint components into images, with no display needed.

/** Paints the component and its children into a fresh image of its size times the scale. */
inline juce::Image renderComponent (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

/** Keeps a rendering in the build tree (VELORINE_RENDER_DIR), for a person to look at. */
inline void saveRendering (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (VELORINE_RENDER_DIR).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

/** True when the two colours differ by at most the tolerance in every channel, alpha included. */
inline bool coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    return close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha());
}

/** A left click at the component's centre, delivered as the framework delivers a real one. */
inline void clickComponent (juce::Component& component)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();

    const auto event = [&] (juce::ModifierKeys modifiers)
    {
        return juce::MouseEvent (source, centre, modifiers, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                 &component, &component, now, centre, now, 1, false);
    };

    component.mouseDown (event (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    component.mouseUp (event (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
}
