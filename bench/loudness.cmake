# libebur128 runs beside the meter as the yardstick; the plug-in never links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
target_link_libraries(${bench_target} PRIVATE PkgConfig::EBUR128)
