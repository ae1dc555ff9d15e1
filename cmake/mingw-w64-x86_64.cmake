# The 64-bit Windows build, run under Wine on the build machine:
#   cmake -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
# Test discovery and ctest start the programs through Wine, in a prefix of the build's own
# (build-windows/wineprefix, made at configure time) and without Wine's debug output.
set(THA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

find_program(THA_WINE wine)
if(THA_WINE)
  set(THA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${THA_WINE_PREFIX} WINEDEBUG=-all ${THA_WINE})
endif()
