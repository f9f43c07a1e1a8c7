# The X server helper of the editor tests talks to Xlib directly.
find_package(X11 REQUIRED)
target_link_libraries(${test_target} PRIVATE X11::X11)

# The display language is chosen once per process, so the window's help texts
# are checked in a process of their own for each language, started with a
# known locale.
foreach(case IN ITEMS "Japanese|ja|LANGUAGE=set:ja_JP.UTF-8:en" "English|en|LANGUAGE=set:en_GB:ja")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 case_name)
    list(GET case 1 case_expected)
    list(GET case 2 case_language)
    set(case_test "editor.EditorHelp.${case_name}")
    add_test(NAME ${case_test}
        COMMAND ${test_target} --gtest_filter=EditorHelp.*)
    set_tests_properties(${case_test} PROPERTIES
        LABELS editor
        ENVIRONMENT_MODIFICATION
            "${case_language};LC_ALL=unset:;LC_MESSAGES=unset:;LANG=set:C.UTF-8;NORDAVEL_TEST_EXPECTED_LANGUAGE=set:${case_expected}")
endforeach()
