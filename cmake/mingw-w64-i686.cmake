# The 32-bit Windows build, for 32-bit Wine prefixes and old Windows machines:
#   cmake -B build-windows-i686 --toolchain cmake/mingw-w64-i686.cmake
# The build machine cannot run 32-bit Windows programs, so this build is only compiled: its tests
# are listed when ctest runs them, not at build time.
set(THA_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
