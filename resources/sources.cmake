# Embedded files, reached through BinaryData:: by name and size. Only the
# files already present are compiled in.
set(nordavel_resource_files
    NotoSansJP-Subset.ttf
    NotoSansJP-Bold-Subset.ttf
    JetBrainsMono-Regular.ttf
    nordavel_icon.svg)
set(nordavel_resources "")
foreach(f IN LISTS nordavel_resource_files)
    if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/${f}")
        list(APPEND nordavel_resources "${CMAKE_CURRENT_LIST_DIR}/${f}")
    endif()
endforeach()
if(nordavel_resources)
    juce_add_binary_data(NordavelData SOURCES ${nordavel_resources})
    set_target_properties(NordavelData PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(Nordavel PUBLIC NordavelData)
endif()

# The fonts ship inside the module, so their licences ship inside the bundle,
# under Contents/Resources/licenses.
file(GLOB nordavel_font_licences CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/licenses/*.txt")
if(TARGET Nordavel_VST3 AND nordavel_font_licences)
    set(nordavel_bundle_licences "$<GENEX_EVAL:$<TARGET_PROPERTY:Nordavel_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>/Contents/Resources/licenses")
    add_custom_command(TARGET Nordavel_VST3 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${nordavel_bundle_licences}"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${nordavel_font_licences} "${nordavel_bundle_licences}"
        VERBATIM)
endif()
