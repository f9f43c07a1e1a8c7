# The shared GUI test main talks to Xlib directly.
find_package(X11 REQUIRED)
target_link_libraries(${test_target} PRIVATE X11::X11)

# The process-wide display language, once in each language.
nordavel_add_language_tests(${test_target} editorparts ProcessDisplayLanguage)
