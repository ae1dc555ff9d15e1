# Cross-building the Windows programs on Debian with MinGW-w64, included by the toolchain files
# mingw-w64-x86_64.cmake and mingw-w64-i686.cmake, which set THA_MINGW_TRIPLET. The -posix
# compilers, because the core uses std::mutex and std::thread; everything linked statically, so
# that the .exe needs only the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${THA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${THA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${THA_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW-w64 tree only, never from the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${THA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
