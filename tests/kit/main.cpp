#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
    // The tests open windows, take the keyboard focus and click. A program
    // running beside them on the same X server (ctest runs in parallel) would
    // take the focus away and commit an open value editor at a random moment,
    // so each run gets an X server of its own when Xvfb is there, and uses
    // DISPLAY otherwise.
    class PrivateXServer
    {
    public:
        PrivateXServer()
        {
            const juce::StringArray command { "Xvfb", "-displayfd", "1", "-nolisten", "tcp",
                                              "-screen", "0", "1280x1024x24" };

            if (! server.start (command, juce::ChildProcess::wantStdOut))
                return;

            // Xvfb picks a free display number and writes it on a line of its own.
            juce::String number;
            char c = 0;

            while (server.readProcessOutput (&c, 1) == 1 && c != '\n')
                number << c;

            if (number.containsOnly ("0123456789") && number.isNotEmpty())
                setenv ("DISPLAY", (":" + number).toRawUTF8(), 1);
            else
                server.kill();
        }

        ~PrivateXServer()
        {
            if (server.isRunning())
            {
                server.kill();
                server.waitForProcessToFinish (1000);
            }
        }

    private:
        juce::ChildProcess server;

        JUCE_DECLARE_NON_COPYABLE (PrivateXServer)
    };

    // A bare X server (no window manager) knows none of the window manager's
    // atoms, and JUCE uses some of them on every window without checking it got
    // one: the server's error would end the run. Interning them on a connection
    // of our own, open for the whole run, makes them exist.
    class WindowManagerAtoms
    {
    public:
        WindowManagerAtoms() : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;

            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                "WM_STATE", "WM_CHANGE_STATE" })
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
}

// The kit's tests need the message manager and a desktop: start JUCE's GUI
// side around the test run, so its shutdown (and the leak detector) runs too.
int main (int argc, char** argv)
{
    const PrivateXServer server;
    const WindowManagerAtoms atoms;
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    return result;
}
