# The kit's GUI tests open windows on a bare X server (Xvfb, no window
# manager): main.cpp talks to X directly to prepare it.
find_package(X11 REQUIRED)
target_link_libraries(${test_target} PRIVATE X11::X11)
