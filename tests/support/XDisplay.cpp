/*
 * Drives the X server for tests that need a real display: it can silence X errors, move the
 * pointer, and copy a screen rectangle into 32-bit pixels. Each call opens its own connection from
 * the DISPLAY environment and closes it before returning, so no connection is shared between
 * calls. With no server reachable the calls do nothing or return an empty vector.
 */
#include "XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
    // Returning 0 lets Xlib carry on after an error instead of running its default handler, which
    // ends the process.
    int ignoreError (Display*, XErrorEvent*) { return 0; }

    // Example: a mask of 0xff00 gives 8; a zero mask stops the loop at once and gives 0.
    int lowestSetBit (unsigned long mask)
    {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }

    std::uint32_t channel (unsigned long pixel, unsigned long mask)
    {
        // Scales a channel of any width to eight bits.
        const auto value = (pixel & mask) >> lowestSetBit (mask);
        // Example for the 5-bit mask 0xf800: shift 11, maximum 31; a raw 31 becomes 255 and 16
        // becomes 16 * 255 / 31 = 131. A zero mask gives 0 rather than dividing by zero.
        const auto maximum = mask >> lowestSetBit (mask);
        return maximum == 0 ? 0 : static_cast<std::uint32_t> (value * 255 / maximum);
    }
}

namespace XDisplay
{
    void installForgivingErrorHandler()
    {
        // Process-wide: it applies to every display connection opened afterwards.
        XSetErrorHandler (ignoreError);
    }

    void movePointerTo (int x, int y)
    {
        const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);

        if (display == nullptr)
            return;

        XWarpPointer (display.get(), None, DefaultRootWindow (display.get()), 0, 0, 0, 0, x, y);
        // Waits until the server has carried out the warp, before the connection closes.
        XSync (display.get(), False);
    }

    std::vector<std::uint32_t> grabScreen (int x, int y, int width, int height)
    {
        const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);

        if (display == nullptr || width <= 0 || height <= 0)
            return {};

        const auto root = DefaultRootWindow (display.get());
        // XDestroyImage is a macro, so it needs a function around it to serve as a deleter.
        const auto destroyImage = [] (XImage* image) { XDestroyImage (image); };
        const std::unique_ptr<XImage, decltype (destroyImage)> image (
            XGetImage (display.get(), root, x, y, static_cast<unsigned> (width), static_cast<unsigned> (height),
                       AllPlanes, ZPixmap),
            destroyImage);

        if (image == nullptr)
            return {};

        std::vector<std::uint32_t> pixels;
        pixels.reserve (static_cast<std::size_t> (width * height));

        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < width; ++column)
            {
                const auto pixel = XGetPixel (image.get(), column, row);
                // Opaque 0xAARRGGBB, row by row, so the pixel at (column, row) lands at index row
                // * width + column.
                pixels.push_back (0xff000000u | channel (pixel, image->red_mask) << 16
                                  | channel (pixel, image->green_mask) << 8 | channel (pixel, image->blue_mask));
            }
        }

        return pixels;
    }
}
