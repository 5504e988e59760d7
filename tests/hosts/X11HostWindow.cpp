/*
 * Gives tests one Xlib connection and one simple top-level window on it. The constructor opens the
 * display, creates and maps the window and syncs; children() and capture() sync again before they
 * query the server, and drag() flushes after each injected event and then calls back into the
 * test. The destructor destroys the window before it closes the connection. The raw Display
 * pointer sits in a private struct, so the header stays free of X headers.
 */
#include "X11HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace quenz::test
{
struct X11HostWindow::Display
{
    ::Display* x;
};

// A null from XOpenDisplay means no reachable server; the probe connection is closed right away.
bool X11HostWindow::displayAvailable()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay (display);
    return true;
}

X11HostWindow::X11HostWindow (int width, int height, std::uint32_t backgroundRgb)
{
    auto* x = XOpenDisplay (nullptr);
    // Throws before anything is allocated, so a failed constructor leaves nothing to free.
    if (x == nullptr)
        throw std::runtime_error ("no X display");
    display = new Display { x };
    const auto screen = DefaultScreen (x);
    window = XCreateSimpleWindow (x, RootWindow (x, screen), 0, 0, (unsigned) width, (unsigned) height, 0, 0, backgroundRgb);
    XStoreName (x, window, "Quenz test host");
    XMapWindow (x, window);
    // Waits until the server has handled the create and map requests before the window is used.
    XSync (x, False);
}

X11HostWindow::~X11HostWindow()
{
    XDestroyWindow (display->x, window);
    XCloseDisplay (display->x);
    delete display;
}

std::vector<X11HostWindow::ChildWindow> X11HostWindow::children() const
{
    // Sends and waits out this connection's pending requests, so the tree reflects them.
    XSync (display->x, False);
    ::Window root = 0, parent = 0;
    ::Window* list = nullptr;
    unsigned count = 0;
    std::vector<ChildWindow> result;
    // On failure the result is empty, as it is for a window without children.
    if (XQueryTree (display->x, window, &root, &parent, &list, &count) == 0)
        return result;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        // A child whose attributes cannot be read is left out instead of reported with zero size.
        if (XGetWindowAttributes (display->x, list[i], &attributes) != 0)
            result.push_back ({ list[i], attributes.width, attributes.height, attributes.map_state == IsViewable });
    }
    if (list != nullptr)
        XFree (list);
    return result;
}

X11HostWindow::Capture X11HostWindow::capture (int width, int height) const
{
    XSync (display->x, False);
    Capture capture;
    auto* image = XGetImage (display->x, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    // If the read fails the capture stays 0 by 0 with no pixels.
    if (image == nullptr)
        return capture;
    capture.width = width;
    capture.height = height;
    capture.rgb.reserve ((std::size_t) width * (std::size_t) height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            capture.rgb.push_back ((std::uint32_t) XGetPixel (image, x, y) & 0xffffffu);
    XDestroyImage (image);
    return capture;
}

void X11HostWindow::drag (int fromX, int fromY, int toX, int toY, const std::function<void()>& between) const
{
    auto* x = display->x;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // XTest moves the pointer in root-window coordinates, so the window's origin on the root is
    // added to every point.
    XTranslateCoordinates (x, window, DefaultRootWindow (x), 0, 0, &rootX, &rootY, &child);
    const auto move = [&] (int px, int py) {
        XTestFakeMotionEvent (x, DefaultScreen (x), rootX + px, rootY + py, CurrentTime);
        XFlush (x);
        between();
    };
    move (fromX, fromY);
    XTestFakeButtonEvent (x, 1, True, CurrentTime);
    XFlush (x);
    between();
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
        move (fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    XTestFakeButtonEvent (x, 1, False, CurrentTime);
    XFlush (x);
    between();
}
} // namespace quenz::test
