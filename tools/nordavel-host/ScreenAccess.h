#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nordavelhost
{

// What a user does with a window: point, click, look. It goes through the
// host's own top-level window (an X window or an HWND) and the screen, never
// through the plug-in's code, so it works on any build of the module.
// Kept apart from JUCE's headers: X11's and Windows' macros clash with JUCE's
// names. Coordinates are the window's physical pixels.

// A bare X server (Xvfb without a window manager) lacks the window-manager
// atoms that JUCE (the host's and the module's) sets on every window without
// checking it got one; the server's error would end the process. Interning
// them on a connection that stays open keeps them alive until destruction.
// Nothing to do on Windows.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* display = nullptr;
};

using Pump = std::function<void (int milliseconds)>;

// The window's width in physical pixels; 0 when it cannot be asked.
int physicalWidth (void* window);

// Moves the pointer to (x, y) in the window. Refuses (false) when the spot is
// not the window's: some other program's window covers it.
bool movePointer (void* window, int x, int y, const Pump& pump, std::string& error);

// Moves there and presses and releases the left button.
bool clickPointer (void* window, int x, int y, const Pump& pump, std::string& error);

// Has the window and its children painted anew, as when it is uncovered.
// JUCE 7 on Windows holds a repaint back until the display's next vertical
// blank, which wine under Xvfb never reports: without this the screen would
// keep the window's first picture there. Nothing to do on X.
void exposeWindow (void* window);

// The window's pixels in the rectangle as 0xAARRGGBB, row by row, as the
// screen shows them (the plug-in's own child windows included).
bool grabPixels (void* window, int x, int y, int width, int height, std::vector<std::uint32_t>& argb,
                 std::string& error);

} // namespace nordavelhost
