#pragma once

// The test host's own window on the X display, for embedding an editor. No X headers here: they
// define macros that clash with JUCE's names.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quenz::test
{
class X11HostWindow
{
public:
    using WindowId = unsigned long;

    /** Whether the display in DISPLAY can be opened. */
    static bool displayAvailable();

    /** A mapped top-level window of this size, filled with backgroundRgb; throws without a display. */
    X11HostWindow (int width, int height, std::uint32_t backgroundRgb);
    ~X11HostWindow();

    X11HostWindow (const X11HostWindow&) = delete;
    X11HostWindow& operator= (const X11HostWindow&) = delete;

    [[nodiscard]] WindowId id() const noexcept { return window; }

    struct ChildWindow
    {
        WindowId id;
        int width, height;
        bool viewable;
    };
    /** The windows whose parent is this one, as the X server knows them now. */
    [[nodiscard]] std::vector<ChildWindow> children() const;

    struct Capture
    {
        int width = 0, height = 0;
        std::vector<std::uint32_t> rgb; // 0xrrggbb, row by row
    };
    /** What the window shows, its children included. */
    [[nodiscard]] Capture capture (int width, int height) const;

    /**
     * Drags with the first mouse button, through the X server's input (XTEST), from one point
     * of this window to another in steps; between() runs after each event so that the
     * plug-in's events get served.
     */
    void drag (int fromX, int fromY, int toX, int toY, const std::function<void()>& between) const;

private:
    struct Display;
    Display* display = nullptr;
    WindowId window = 0;
};
} // namespace quenz::test
