#include "ScreenAccess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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

namespace
{

class Connection
{
public:
    Connection() : display (XOpenDisplay (nullptr)) {}
    ~Connection() { if (display != nullptr) XCloseDisplay (display); }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    Display* const display;
};

Window asWindow (void* window)
{
    return (Window) reinterpret_cast<std::uintptr_t> (window);
}

} // namespace

int physicalWidth (void* window)
{
    Connection c;
    XWindowAttributes attributes {};

    if (c.display == nullptr || XGetWindowAttributes (c.display, asWindow (window), &attributes) == 0)
        return 0;

    return attributes.width;
}

void exposeWindow (void*) {}

static bool moveOnto (Display* display, Window window, int x, int y, const Pump& pump, std::string& error)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
    {
        error = "the X server has no XTEST extension";
        return false;
    }

    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);

    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XFlush (display);
    pump (80);

    Window rootUnderPointer = 0, topLevelUnderPointer = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer (display, DefaultRootWindow (display), &rootUnderPointer, &topLevelUnderPointer,
                   &px, &py, &wx, &wy, &mask);

    if (topLevelUnderPointer != window || px != rootX || py != rootY)
    {
        error = "another window covers the spot in the host's window";
        return false;
    }

    return true;
}

bool movePointer (void* window, int x, int y, const Pump& pump, std::string& error)
{
    Connection c;

    if (c.display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }

    return moveOnto (c.display, asWindow (window), x, y, pump, error);
}

bool clickPointer (void* window, int x, int y, const Pump& pump, std::string& error)
{
    Connection c;

    if (c.display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }

    if (! moveOnto (c.display, asWindow (window), x, y, pump, error))
        return false;

    XTestFakeButtonEvent (c.display, 1, True, CurrentTime);
    XFlush (c.display);
    pump (80);
    XTestFakeButtonEvent (c.display, 1, False, CurrentTime);
    XFlush (c.display);
    pump (120);
    return true;
}

bool grabPixels (void* window, int x, int y, int width, int height, std::vector<std::uint32_t>& argb,
                 std::string& error)
{
    Connection c;

    if (c.display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }

    // The window's contents with its mapped children, as on the screen.
    auto* image = XGetImage (c.display, asWindow (window), x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (image == nullptr)
    {
        error = "cannot read the host window's pixels";
        return false;
    }

    argb.resize ((size_t) width * (size_t) height);

    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
        {
            const auto p = XGetPixel (image, col, row);
            const auto r = (p & image->red_mask) >> __builtin_ctzl (image->red_mask);
            const auto g = (p & image->green_mask) >> __builtin_ctzl (image->green_mask);
            const auto b = (p & image->blue_mask) >> __builtin_ctzl (image->blue_mask);
            argb[(size_t) row * (size_t) width + (size_t) col] = 0xff000000u | (std::uint32_t) (r << 16 | g << 8 | b);
        }

    XDestroyImage (image);
    return true;
}

} // namespace nordavelhost
