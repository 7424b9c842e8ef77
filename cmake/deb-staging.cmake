# Run by CPack (CPACK_PRE_BUILD_SCRIPTS, set in cmake/install.cmake) once
# the package's files are in its staging tree, before the package is made.
# For the Debian package:
#   - the lintian overrides go to usr/share/lintian/overrides/huemark;
#   - the programs, already stripped (CPACK_STRIP_FILES), lose their
#     .comment and .note sections, as Debian's dh_strip does.
# Other generators (the Windows ZIP) are left as they are.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "deb-staging.cmake: no staging tree at ${root}")
endif()

# file(COPY_FILE), not file(INSTALL): CPack's DESTDIR is set here.
set(overrides "${root}/share/lintian/overrides/${CPACK_DEBIAN_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_HUEMARK_LINTIAN_OVERRIDES}" "${overrides}")
file(CHMOD "${overrides}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(GLOB programs "${root}/bin/*")
foreach(program IN LISTS programs)
  file(READ "${program}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(
    COMMAND "${CPACK_HUEMARK_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "deb-staging.cmake: ${CPACK_HUEMARK_STRIP} failed on ${program}: ${status}")
  endif()
endforeach()
