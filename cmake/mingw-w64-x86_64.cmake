# Cross-builds the Windows programs (huemark.exe, huemark-view.exe) with
# Debian's MinGW-w64 compiler for 64-bit Windows, the one with POSIX threads
# (package g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
#   cmake --build build-windows
#
# Everything is linked statically, so the programs need only the DLLs every
# Windows system has.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HUEMARK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HUEMARK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HUEMARK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HUEMARK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HUEMARK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread go into the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The test programs run under Wine, in a Wine prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
