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
