# What `cmake --install` puts beside the program, and the Debian package
# that `cpack -G DEB` makes of it (on Windows the ZIP below). Included at
# the end of the top-level CMakeLists.txt, once every program's directory
# has been read.
#
#   <prefix>/bin/huemark                          (the top-level file)
#   <prefix>/bin/huemark-view                     (src/view, when it is there)
#   <prefix>/bin/huemark-check                    (src/check, built with src/view)
#   <prefix>/share/man/man1/huemark.1.gz          (plain huemark.1 without gzip)
#   <prefix>/share/man/man1/huemark-view.1.gz     (with huemark-view)
#   <prefix>/share/man/man1/huemark-check.1.gz    (with huemark-check)
#   <prefix>/share/doc/huemark/README.md
#   <prefix>/share/doc/huemark/changelog.gz       (CHANGELOG.md as a Debian changelog)
#   <prefix>/share/doc/huemark/copyright          (LICENSE in Debian's machine-readable form)
#   <prefix>/share/doc/huemark/examples/...       (the example board, example/)
#
# The Debian package also holds /usr/share/lintian/overrides/huemark
# (packaging/debian/huemark.lintian-overrides), and its programs are
# stripped as Debian strips them.

include_guard(GLOBAL)

get_filename_component(HUEMARK_TOP_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${HUEMARK_TOP_DIR}/LICENSE")

# Whoever maintains the Debian package. There is no address for that yet:
# "localhost" says so instead of making one up, and the package's lintian
# overrides give the reason (packaging/debian/huemark.lintian-overrides).
set(HUEMARK_DEBIAN_MAINTAINER "Huemark developers <huemark@localhost>")

# The man pages: huemark(1), and those of the companion programs that are
# built.
set(_huemark_man_pages huemark)
foreach(_program huemark-view huemark-check)
  if(TARGET ${_program})
    list(APPEND _huemark_man_pages ${_program})
  endif()
endforeach()

if(WIN32)
  # The Windows ZIP (`cpack -G ZIP`, huemark-<version>-win64.zip) unpacks to
  # one folder, huemark\:
  #   huemark.exe, huemark-view.exe, huemark-check.exe, README.md,
  #   LICENSE.txt, huemark.txt, huemark-view.txt and huemark-check.txt (the
  #   manuals for Windows), board-hook.bat (a board's batch file), example\
  #   (the example board)
  # All the texts get CR LF line ends, as Notepad and cmd take them.
  set(HUEMARK_DOC_DIR ".")
  set(HUEMARK_EXAMPLE_DIR "example")
  configure_file("${HUEMARK_TOP_DIR}/LICENSE" "${PROJECT_BINARY_DIR}/LICENSE.txt" @ONLY
    NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/LICENSE.txt" DESTINATION "${HUEMARK_DOC_DIR}")
  # The Windows manuals (doc/windows/: huemark's, and the companions' of
  # those that are built), the batch file and README.md, each written with
  # CR LF line ends.
  set(_huemark_windows_texts)
  set(_huemark_texts "${HUEMARK_TOP_DIR}/README.md" "${HUEMARK_TOP_DIR}/doc/windows/board-hook.bat")
  foreach(_page ${_huemark_man_pages})
    list(APPEND _huemark_texts "${HUEMARK_TOP_DIR}/doc/windows/${_page}.txt")
  endforeach()
  foreach(_source ${_huemark_texts})
    get_filename_component(_name "${_source}" NAME)
    set(_crlf "${PROJECT_BINARY_DIR}/doc/${_name}")
    add_custom_command(
      OUTPUT "${_crlf}"
      COMMAND "${CMAKE_COMMAND}" -DIN=${_source} -DOUT=${_crlf}
        -P "${HUEMARK_TOP_DIR}/cmake/crlf.cmake"
      DEPENDS "${_source}" "${HUEMARK_TOP_DIR}/cmake/crlf.cmake"
      COMMENT "Writing ${_name} with CR LF line ends"
      VERBATIM)
    list(APPEND _huemark_windows_texts "${_crlf}")
  endforeach()
  add_custom_target(huemark_windows_texts ALL DEPENDS ${_huemark_windows_texts})
  install(FILES ${_huemark_windows_texts} DESTINATION "${HUEMARK_DOC_DIR}")
else()
  set(HUEMARK_MAN_DIR "share/man/man1" CACHE STRING "Where the man pages go, under the prefix")
  set(HUEMARK_DOC_DIR "share/doc/huemark" CACHE STRING "Where README.md and the examples go, under the prefix")
  set(HUEMARK_EXAMPLE_DIR "${HUEMARK_DOC_DIR}/examples")

  # The man pages, compressed at build time the way Debian keeps man pages
  # (gzip -9n: no name or time stamp inside, so the same page gives the same
  # bytes). Without gzip the plain pages are installed; man reads either.
  find_program(HUEMARK_GZIP gzip)
  mark_as_advanced(HUEMARK_GZIP)
  if(NOT HUEMARK_GZIP)
    message(STATUS "gzip not found: the man pages are installed uncompressed")
  endif()
  set(_huemark_compressed)
  foreach(_page ${_huemark_man_pages})
    set(_source "${HUEMARK_TOP_DIR}/doc/${_page}.1")
    if(HUEMARK_GZIP)
      set(_plain "${PROJECT_BINARY_DIR}/doc/${_page}.1")
      add_custom_command(
        OUTPUT "${_plain}.gz"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/doc"
        COMMAND "${CMAKE_COMMAND}" -E copy "${_source}" "${_plain}"
        COMMAND "${HUEMARK_GZIP}" -9 -n -f "${_plain}"
        DEPENDS "${_source}"
        COMMENT "Compressing the man page ${_page}(1)"
        VERBATIM)
      list(APPEND _huemark_compressed "${_plain}.gz")
      install(FILES "${_plain}.gz" DESTINATION "${HUEMARK_MAN_DIR}")
    else()
      install(FILES "${_source}" DESTINATION "${HUEMARK_MAN_DIR}")
    endif()
  endforeach()
  if(_huemark_compressed)
    add_custom_target(huemark_man_page ALL DEPENDS ${_huemark_compressed})
  endif()
  # CHANGELOG.md as the Debian changelog of the package, compressed the same
  # way (cmake/debian-changelog.cmake).
  set(_huemark_changelog "${PROJECT_BINARY_DIR}/doc/changelog")
  set(_huemark_changelog_commands
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/doc"
    COMMAND "${CMAKE_COMMAND}" "-DCHANGELOG=${HUEMARK_TOP_DIR}/CHANGELOG.md"
      "-DOUTPUT=${_huemark_changelog}" -DPACKAGE=huemark
      "-DMAINTAINER=${HUEMARK_DEBIAN_MAINTAINER}"
      -P "${HUEMARK_TOP_DIR}/cmake/debian-changelog.cmake")
  if(HUEMARK_GZIP)
    list(APPEND _huemark_changelog_commands
      COMMAND "${HUEMARK_GZIP}" -9 -n -f "${_huemark_changelog}")
    string(APPEND _huemark_changelog ".gz")
  endif()
  add_custom_command(
    OUTPUT "${_huemark_changelog}"
    ${_huemark_changelog_commands}
    DEPENDS "${HUEMARK_TOP_DIR}/CHANGELOG.md" "${HUEMARK_TOP_DIR}/cmake/debian-changelog.cmake"
    COMMENT "Writing CHANGELOG.md as the package's changelog"
    VERBATIM)
  add_custom_target(huemark_changelog ALL DEPENDS "${_huemark_changelog}")
  install(FILES "${_huemark_changelog}" DESTINATION "${HUEMARK_DOC_DIR}")

  # LICENSE as a machine-readable copyright file (DEP-5): its copyright line
  # as the Copyright field, the rest as the licence text, each line indented
  # by one blank and an empty line written as " .".
  file(READ "${HUEMARK_TOP_DIR}/LICENSE" _huemark_license)
  if(NOT _huemark_license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE does not begin with \"MIT License\" and one copyright line")
  endif()
  set(HUEMARK_COPYRIGHT_HOLDERS "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "\n\n" "\n.\n" HUEMARK_LICENSE_TEXT "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " HUEMARK_LICENSE_TEXT " ${HUEMARK_LICENSE_TEXT}")
  configure_file("${HUEMARK_TOP_DIR}/packaging/debian/copyright.in"
    "${PROJECT_BINARY_DIR}/doc/copyright" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/doc/copyright" DESTINATION "${HUEMARK_DOC_DIR}")
endif()

if(NOT WIN32)
  install(FILES "${HUEMARK_TOP_DIR}/README.md" DESTINATION "${HUEMARK_DOC_DIR}")
endif()
# The example board keeps its bytes (CR LF line ends) as they are.
install(DIRECTORY "${HUEMARK_TOP_DIR}/example/" DESTINATION "${HUEMARK_EXAMPLE_DIR}")

# --- The Debian package ----------------------------------------------------

set(CPACK_PACKAGE_NAME "huemark")
set(CPACK_PACKAGE_VENDOR "Huemark developers")
set(CPACK_PACKAGE_CONTACT "${HUEMARK_DEBIAN_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colours the messages callers post on a bulletin board")
if(WIN32)
  # The ZIP is named for its version; what it unpacks to is one folder
  # huemark\, so that unpacked into C:\ the program is C:\huemark\huemark.exe
  # whatever the version.
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "huemark-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/huemark")
else()
  set(CPACK_GENERATOR "DEB")
endif()
set(CPACK_STRIP_FILES ON)
# Once the files are in CPack's staging tree: the lintian overrides into
# the Debian package, and the .comment and .note sections out of its
# programs, as Debian's own packaging does (cmake/deb-staging.cmake).
set(CPACK_PRE_BUILD_SCRIPTS "${HUEMARK_TOP_DIR}/cmake/deb-staging.cmake")
set(CPACK_HUEMARK_LINTIAN_OVERRIDES "${HUEMARK_TOP_DIR}/packaging/debian/huemark.lintian-overrides")
set(CPACK_HUEMARK_STRIP "${CMAKE_STRIP}")

set(CPACK_DEBIAN_PACKAGE_NAME "huemark")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HUEMARK_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
# Depends is worked out from the programs' shared libraries by
# dpkg-shlibdeps (package dpkg-dev; CPack also needs `file` to tell which
# installed files are programs). Both programs, huemark and huemark-view,
# are in the package, so both count.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A source archive (`cpack --config CPackSourceConfig.cmake`) without build
# trees or version-control files.
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_PACKAGE_FILE_NAME "huemark-${PROJECT_VERSION}")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/" "\\\\.swp$")

# The package's description names huemark-view only when it is being built.
set(_huemark_description
  "Huemark runs on every message a caller posts on the board. It turns the\n"
  "caller's pipe codes (|14 for yellow, |09 for bright blue, ...) into ANSI\n"
  "colour escapes, puts the sysop's line colour back after every line break\n"
  "and square bracket, appends a framed tagline picked at random from the\n"
  "sysop's taglines file, replaces the message file in one atomic step and\n"
  "thanks the caller by name.")
if(TARGET huemark-view)
  list(APPEND _huemark_description
    "\n\n"
    "The package also holds huemark-view, which shows a colourised message\n"
    "as a caller's terminal would, or writes it as an HTML page, and\n"
    "huemark-check, which checks a board's set-up before it goes live.")
endif()
string(CONCAT _huemark_description ${_huemark_description})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${_huemark_description}")
set(CPACK_PACKAGE_DESCRIPTION "${_huemark_description}")
include(CPack)
