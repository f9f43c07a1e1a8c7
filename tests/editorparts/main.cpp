#include "GuiTestMain.h"

// Components need the framework's GUI side, its message thread and a desktop.
int main (int argc, char** argv)
{
    return nordavel::test::runGuiTests (argc, argv);
}
