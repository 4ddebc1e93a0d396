#pragma once

#include "JuceEnvironment.h"
#include "RenderedImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <thread>

namespace juce
{
    // JUCE's own step of its message loop on Linux; the plug-in is built without modal loops, so
    // tests drive the queue through this instead of runDispatchLoopUntil.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace controls
{
    // Runs every message posted to the message thread so far.
    inline void dispatchPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    // Paints a component over a plain background, as it would appear over the editor's artwork.
    inline juce::Image render (juce::Component& component, juce::Colour background, float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB,
                           juce::roundToInt (static_cast<float> (component.getWidth()) * scale),
                           juce::roundToInt (static_cast<float> (component.getHeight()) * scale), true);
        juce::Graphics g (image);
        g.fillAll (background);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        return image;
    }

    inline int colourDistance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
             + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
    }

    // Anti-aliasing blurs edges, so probes compare colours with a tolerance.
    inline bool looksLike (juce::Colour actual, juce::Colour expected, int tolerance = 24)
    {
        return colourDistance (actual, expected) <= tolerance;
    }

    // What one drawn colour looks like over another, for probing translucent fills.
    inline juce::Colour over (juce::Colour background, juce::Colour drawn)
    {
        return background.overlaidWith (drawn);
    }

    // A left-button mouse event on a component, in its own coordinates.
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position,
                                        juce::Point<int> downPosition)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(),
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now,
                                 downPosition.toFloat(), now, 1, position != downPosition);
    }

    // Records every full repaint a component asks for, and the thread that asked. A component
    // without a window paints nothing, so this is how tests see a repaint arrive.
    class RepaintRecorder : public juce::CachedComponentImage
    {
    public:
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { record(); return true; }
        bool invalidate (const juce::Rectangle<int>&) override { record(); return true; }
        void releaseResources() override {}

        int count = 0;
        bool allOnMessageThread = true;

    private:
        void record()
        {
            ++count;
            allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
    };
}
