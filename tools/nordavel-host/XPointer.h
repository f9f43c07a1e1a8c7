#pragma once

#include <functional>
#include <string>

namespace nordavelhost
{

// Kept apart from JUCE's headers: X11's macros clash with JUCE's names.

// A bare X server (Xvfb without a window manager) lacks the window-manager
// atoms that JUCE (the host's and the module's) sets on every window without
// checking it got one; the server's error would end the process. Interning
// them on a connection that stays open keeps them alive until destruction.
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

// Clicks the left button at (x, y) in the window's logical coordinates, scaled
// by the window's physical width over logicalWidth. Refuses (false) when the
// pointer does not land inside hostWindow, the host's top-level window: some
// other program's window covers the spot.
bool xtestClickInWindow (unsigned long window, int x, int y, int logicalWidth, unsigned long hostWindow,
                         const std::function<void (int)>& pump, std::string& error);

} // namespace nordavelhost
