#pragma once

#include <cstdint>
#include <vector>

// The few things the on-screen tests need from the X server, kept apart from JUCE because the
// X11 headers and JUCE's clash on names.
namespace XDisplay
{
    // Xlib's default error handler ends the process on the first error, even a harmless one such
    // as a request for a window that has just gone. JUCE replaces it only inside a full
    // application, so a test process that opens windows installs this one itself.
    void installForgivingErrorHandler();

    // Moves the mouse pointer, so that nothing under it shows as hovered.
    void movePointerTo (int x, int y);

    // A rectangle of the screen as it is shown, as 0xAARRGGBB pixels row by row; empty when no
    // display can be opened or the rectangle does not lie on the screen.
    std::vector<std::uint32_t> grabScreen (int x, int y, int width, int height);
}
