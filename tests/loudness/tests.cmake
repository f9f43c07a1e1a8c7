# libebur128 is the independent meter the tests compare against; the plug-in never links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
target_link_libraries(${test_target} PRIVATE PkgConfig::EBUR128)
