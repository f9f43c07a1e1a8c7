# The shared GUI test main talks to Xlib directly.
find_package(X11 REQUIRED)
target_link_libraries(${test_target} PRIVATE X11::X11)

# The window's help texts, once in each display language.
nordavel_add_language_tests(${test_target} editor EditorHelp)

# The window's reference pictures, once in each display language: the checked-in
# pictures, and where a failing comparison leaves its picture and difference image.
target_compile_definitions(${test_target} PRIVATE
    NORDAVEL_PICTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/editor/pictures"
    NORDAVEL_PICTURE_DIFFERENCE_DIR="${CMAKE_CURRENT_BINARY_DIR}/picture-differences")
nordavel_add_language_tests(${test_target} editor WindowPicture)
