# libebur128 is the independent meter the tests compare against; the plug-in never links it.
# Debian has no build of it for Windows: cross-built, the oracle tests stay out.
if(CMAKE_CROSSCOMPILING)
    set_source_files_properties("${dir}/OracleTest.cpp" PROPERTIES HEADER_FILE_ONLY ON)
    return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
target_link_libraries(${test_target} PRIVATE PkgConfig::EBUR128)
