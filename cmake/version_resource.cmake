# Version resources of the Windows programs: Windows shows them as the
# file's properties (Details), and a board's log can name the build that
# ran. Everything in them comes from project(VERSION) and the copyright line
# of LICENSE; the template is cmake/version.rc.in.
#
#   huemark_version_resource(TARGET DESCRIPTION)
#
# gives TARGET its resource with DESCRIPTION as the file description. On
# other platforms it does nothing.
#
#   huemark_companion(TARGET DESCRIPTION)
#
# is for the programs beside huemark: the version resource, and the program
# listed for the test that its --version prints "TARGET <version>"
# (tests/package/version_test.sh, through the huemark target's property
# HUEMARK_COMPANIONS).

include_guard(GLOBAL)

function(huemark_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(HUEMARK_RC_NAME "${target}")
  set(HUEMARK_RC_DESCRIPTION "${description}")
  set(HUEMARK_RC_VERSION "${PROJECT_VERSION}")
  # FILEVERSION is four numbers: major, minor, patch, 0.
  foreach(part MAJOR MINOR PATCH)
    set(HUEMARK_RC_${part} "${PROJECT_VERSION_${part}}")
    if(HUEMARK_RC_${part} STREQUAL "")
      set(HUEMARK_RC_${part} 0)
    endif()
  endforeach()
  set(HUEMARK_RC_COPYRIGHT "${HUEMARK_COPYRIGHT}")
  set(rc "${PROJECT_BINARY_DIR}/version-resources/${target}.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()

function(huemark_companion target description)
  huemark_version_resource(${target} "${description}")
  set_property(TARGET huemark APPEND PROPERTY HUEMARK_COMPANIONS "$<TARGET_FILE:${target}>")
endfunction()
