# The module tests drive the built NORDAVEL.vst3 through nordavel-host, run
# as a child process, the way a host loads it; they link the shared code only
# because every test program does.
if(NORDAVEL_BUILD_TOOLS)
    add_dependencies(${test_target} nordavel-host Nordavel_VST3)
    target_compile_definitions(${test_target} PRIVATE
        NORDAVEL_HOST_PATH="$<TARGET_FILE:nordavel-host>"
        NORDAVEL_BUNDLE_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:Nordavel_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
else()
    # Without the tools there is no host: the tests skip themselves.
    target_compile_definitions(${test_target} PRIVATE NORDAVEL_HOST_PATH="" NORDAVEL_BUNDLE_PATH="")
endif()

# The embedded fonts and their licences, which the bundle must carry.
target_compile_definitions(${test_target} PRIVATE NORDAVEL_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")

# The window's help, once in each display language.
nordavel_add_language_tests(${test_target} module ModuleHelp)

# Host chunks saved by earlier builds, which later builds must keep restoring.
target_compile_definitions(${test_target} PRIVATE NORDAVEL_MODULE_SAVED_STATES_DIR="${dir}/saved-states")
