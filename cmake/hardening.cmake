# Hardened programs. Included from the top-level CMakeLists.txt before any
# target is made, so that the programs, the tests and the benchmarks are
# built alike.
#
# On Linux: the flags Debian builds its own packages with (`dpkg-buildflags`
# with DEB_BUILD_MAINT_OPTIONS=hardening=+all), and the two that newer
# releases of dpkg add on amd64 where the compiler has them:
#   -fstack-protector-strong -fstack-clash-protection -fcf-protection
#   -Wformat -Werror=format-security
#   -D_FORTIFY_SOURCE=2   (optimised builds only: it needs the optimiser)
#   PIE, -Wl,-z,relro -Wl,-z,now
# The optimisation level stays CMake's for the build type (-O3 for Release).
#
# On Windows (MinGW-w64): ASLR with high-entropy addresses and DEP
# (-Wl,--dynamicbase,--high-entropy-va,--nxcompat, with the relocations
# ASLR needs), -fstack-protector-strong, whose runtime (libssp) is linked
# statically like the rest, and -D_FORTIFY_SOURCE=2 through the same
# runtime. GCC probes the stack of every large frame on Windows anyway.
#
# Left off by -DHUEMARK_HARDENING=OFF (bench/run.sh builds such a tree to
# measure what the flags cost) and in sanitizer and fuzzing builds, whose
# own instrumentation takes the place of these checks.

include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(HUEMARK_HARDENING "Build with the platform's hardening flags" ON)

if(HUEMARK_HARDENING AND (HUEMARK_SANITIZE OR HUEMARK_FUZZ))
  message(STATUS "Hardening flags left off: the sanitizers instrument this build")
  set(HUEMARK_HARDENING OFF)
endif()

# The flags in use, for the tests that compare them with the distribution's.
set(HUEMARK_HARDENING_COMPILE_FLAGS "")
set(HUEMARK_HARDENING_LINK_FLAGS "")

if(HUEMARK_HARDENING)
  set(_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  set(_fortify -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)

  if(WIN32)
    list(APPEND HUEMARK_HARDENING_COMPILE_FLAGS -fstack-protector-strong)
    list(APPEND HUEMARK_HARDENING_LINK_FLAGS
      -fstack-protector-strong
      -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
  else()
    list(APPEND HUEMARK_HARDENING_COMPILE_FLAGS
      -fstack-protector-strong -Wformat -Werror=format-security)
    foreach(flag -fstack-clash-protection -fcf-protection)
      string(MAKE_C_IDENTIFIER "HUEMARK_HAS${flag}" has_flag)
      check_cxx_compiler_flag(${flag} ${has_flag})
      if(${has_flag})
        list(APPEND HUEMARK_HARDENING_COMPILE_FLAGS ${flag})
      endif()
    endforeach()
    list(APPEND HUEMARK_HARDENING_LINK_FLAGS -Wl,-z,relro -Wl,-z,now)

    check_pie_supported(OUTPUT_VARIABLE _pie_output LANGUAGES CXX)
    if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
      message(FATAL_ERROR "The compiler cannot link position-independent programs:\n${_pie_output}\n"
        "Configure with -DHUEMARK_HARDENING=OFF to build without hardening.")
    endif()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  endif()

  add_compile_options(${HUEMARK_HARDENING_COMPILE_FLAGS} "$<${_optimised}:${_fortify}>")
  add_link_options(${HUEMARK_HARDENING_LINK_FLAGS})
  list(APPEND HUEMARK_HARDENING_COMPILE_FLAGS ${_fortify})
  unset(_optimised)
  unset(_fortify)
endif()
