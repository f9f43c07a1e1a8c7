#pragma once

// Interns the window-manager atoms that a bare X server (Xvfb without a window
// manager) lacks. Call before the framework opens its display.
void internWindowManagerAtoms();
