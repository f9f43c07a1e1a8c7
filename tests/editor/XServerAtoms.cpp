#include "XServerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

// A bare X server without a window manager lacks the atoms a window manager
// would create, and the framework then sets a new window's protocols under
// atom 0, which the server refuses. Creating them first avoids that. The
// connection stays open: the server forgets its atoms when its last client
// leaves.
void createWindowManagerAtoms()
{
    static Display* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE" })
        XInternAtom (display, name, False);

    XSync (display, False);
}
