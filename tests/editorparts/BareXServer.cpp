#include "BareXServer.h"

#include <X11/Xlib.h>

#include <initializer_list>

// The framework looks these atoms up without creating them and, when they are
// missing, sets a new window's protocols under atom 0, which the server
// rejects. The connection stays open because the server forgets its atoms once
// its last client has gone.
void internWindowManagerAtoms()
{
    static Display* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    for (const auto* name :
         { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE" })
        XInternAtom (display, name, False);

    XSync (display, False);
}
