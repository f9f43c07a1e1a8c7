#include "ScreenAccess.h"

#include <windows.h>

namespace nordavelhost
{

WindowManagerAtoms::WindowManagerAtoms() = default;
WindowManagerAtoms::~WindowManagerAtoms() = default;

namespace
{

HWND asWindow (void* window)
{
    return static_cast<HWND> (window);
}

POINT toScreen (HWND window, int x, int y)
{
    POINT p { x, y };
    ClientToScreen (window, &p);
    return p;
}

void sendButton (DWORD flags)
{
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput (1, &input, sizeof (input));
}

} // namespace

int physicalWidth (void* window)
{
    RECT r {};
    return GetClientRect (asWindow (window), &r) ? (int) (r.right - r.left) : 0;
}

void exposeWindow (void* window)
{
    RedrawWindow (asWindow (window), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

bool movePointer (void* window, int x, int y, const Pump& pump, std::string& error)
{
    // As a mouse moves it, so the window under the pointer gets its move.
    const auto p = toScreen (asWindow (window), x, y);
    const auto width = GetSystemMetrics (SM_CXSCREEN), height = GetSystemMetrics (SM_CYSCREEN);
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (LONG) (((long long) p.x * 65536 + width - 1) / width);
    input.mi.dy = (LONG) (((long long) p.y * 65536 + height - 1) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput (1, &input, sizeof (input));
    pump (80);

    // The normalised coordinates may round to a neighbouring pixel.
    POINT now {};

    if (GetCursorPos (&now) && (now.x != p.x || now.y != p.y))
    {
        SetCursorPos (p.x, p.y);
        pump (40);
    }

    if (! GetCursorPos (&now) || now.x != p.x || now.y != p.y)
    {
        error = "the pointer did not arrive at the spot";
        return false;
    }


    // The plug-in's view is a child of the host's window.
    const auto under = WindowFromPoint (p);

    if (under != asWindow (window) && ! IsChild (asWindow (window), under))
    {
        error = "another window covers the spot in the host's window";
        return false;
    }

    return true;
}

bool clickPointer (void* window, int x, int y, const Pump& pump, std::string& error)
{
    if (! movePointer (window, x, y, pump, error))
        return false;

    sendButton (MOUSEEVENTF_LEFTDOWN);
    pump (80);
    sendButton (MOUSEEVENTF_LEFTUP);
    pump (120);
    return true;
}

bool grabPixels (void* window, int x, int y, int width, int height, std::vector<std::uint32_t>& argb,
                 std::string& error)
{
    const auto origin = toScreen (asWindow (window), x, y);
    auto* screen = GetDC (nullptr);
    auto* memory = CreateCompatibleDC (screen);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    auto* bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto ok = bitmap != nullptr;

    if (ok)
    {
        auto* previous = SelectObject (memory, bitmap);
        ok = BitBlt (memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != 0;
        GdiFlush();

        if (ok)
        {
            const auto* pixels = static_cast<const std::uint32_t*> (bits);
            argb.assign (pixels, pixels + (size_t) width * (size_t) height);

            for (auto& p : argb)
                p |= 0xff000000u;
        }

        SelectObject (memory, previous);
        DeleteObject (bitmap);
    }

    DeleteDC (memory);
    ReleaseDC (nullptr, screen);

    if (! ok)
        error = "cannot read the screen's pixels";

    return ok;
}

} // namespace nordavelhost
