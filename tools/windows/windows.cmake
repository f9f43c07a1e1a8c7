# Settings for the Windows cross-build (tools/build-windows.sh). Debian's JUCE
# has its bundled zlib, libpng and libjpeg removed and names them for Linux
# only, so every target here links them from NORDAVEL_WINDOWS_DEPS (static
# libpng and libjpeg) and mingw's static zlib, followed by the system
# libraries they and JUCE need.
set(NORDAVEL_WINDOWS_DEPS "" CACHE PATH "Prefix with the static libpng and libjpeg for Windows")

if(NOT NORDAVEL_WINDOWS_DEPS)
    message(FATAL_ERROR "NORDAVEL_WINDOWS_DEPS is not set: build with tools/build-windows.sh")
endif()

include_directories(SYSTEM "${NORDAVEL_WINDOWS_DEPS}/include")
link_libraries(
    "${NORDAVEL_WINDOWS_DEPS}/lib/libpng16.a"
    "${NORDAVEL_WINDOWS_DEPS}/lib/libjpeg.a"
    "${CMAKE_FIND_ROOT_PATH}/lib/libz.a"
    gdi32 user32 kernel32 comdlg32 winmm wininet ws2_32 shlwapi version
    ole32 oleaut32 uuid imm32 shell32 rpcrt4 dxgi d2d1 dwrite)

# The module's own version resource; the plug-in itself reports its version
# through VST3.
set(nordavel_windows_dir "${CMAKE_CURRENT_LIST_DIR}")
function(nordavel_windows_module_resources)
    target_sources(Nordavel_VST3 PRIVATE "${nordavel_windows_dir}/version.rc")
endfunction()
cmake_language(DEFER CALL nordavel_windows_module_resources)
