#pragma once

// The main of the GUI test programs: an X server of the program's own, the
// window manager's atoms on it, and JUCE's GUI side around the test run.
// Include it from exactly one file of a test program.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include "PrivateXServer.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace nordavel::test
{
// A bare X server (no window manager) has interned none of the window
// manager's atoms. The framework looks those up without creating them and
// then uses some unchecked as property names, which the server refuses with
// BadAtom, ending the run: WM_PROTOCOLS when a window is created (both
// versions), WM_STATE when JUCE 7 asks whether a window is minimised, and
// _NET_WM_STATE when JUCE 8 asks the same (it reads that property whenever it
// checks whether a window is showing). The protocols themselves must exist for
// the framework to recognise focus and close requests. Interning them on a
// connection of our own, open for the whole run (the server forgets its atoms
// when its last client leaves), makes them exist.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

private:
    ::Display* display;

    JUCE_DECLARE_NON_COPYABLE (WindowManagerAtoms)
};

// The tests open windows, take the keyboard focus and click. A program running
// beside them on the same X server (ctest runs in parallel) would take the
// focus away at a random moment, so each run gets an X server of its own, or
// uses the one DISPLAY names when Xvfb is missing. Never anything else: with
// no DISPLAY the framework would try ":0.0", which may be another program's.
// JUCE's shutdown (and its leak detector) runs before the X server goes.
inline int runGuiTests (int argc, char** argv)
{
    const PrivateXServer server;

    if (! server.display().empty())
        setenv ("DISPLAY", server.display().c_str(), 1);

    const auto* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == 0)
    {
        std::fprintf (stderr, "No X server: Xvfb could not be started and DISPLAY is not set.\n");
        return 1;
    }

    const WindowManagerAtoms atoms;
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    return result;
}
} // namespace nordavel::test
