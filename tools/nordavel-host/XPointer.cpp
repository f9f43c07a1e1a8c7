#include "XPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cmath>

namespace nordavelhost
{

WindowManagerAtoms::WindowManagerAtoms()
{
    auto* d = XOpenDisplay (nullptr);

    if (d == nullptr)
        return;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                        "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                        "_NET_WM_STATE_HIDDEN" })
        XInternAtom (d, name, False);

    XSync (d, False);
    display = d;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

bool xtestClickInWindow (unsigned long window, int x, int y, int logicalWidth, unsigned long hostWindow,
                         const std::function<void (int)>& pump, std::string& error)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (display);
        error = "the X server has no XTEST extension";
        return false;
    }

    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, (Window) window, &attributes) == 0)
    {
        XCloseDisplay (display);
        error = "the plug-in's window is not known to the X server";
        return false;
    }

    const double scale = logicalWidth > 0 ? (double) attributes.width / (double) logicalWidth : 1.0;
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates (display, (Window) window, DefaultRootWindow (display),
                           (int) std::lround (x * scale), (int) std::lround (y * scale),
                           &rootX, &rootY, &child);

    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XFlush (display);
    pump (80);

    Window rootUnderPointer = 0, topLevelUnderPointer = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer (display, DefaultRootWindow (display), &rootUnderPointer, &topLevelUnderPointer,
                   &px, &py, &wx, &wy, &mask);

    if (topLevelUnderPointer != (Window) hostWindow || px != rootX || py != rootY)
    {
        XCloseDisplay (display);
        error = "another window covers the plug-in's button";
        return false;
    }

    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XFlush (display);
    pump (80);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
    pump (120);

    XCloseDisplay (display);
    return true;
}

} // namespace nordavelhost
