#pragma once

// Creates the window-manager atoms that a bare X server lacks.
void createWindowManagerAtoms();
