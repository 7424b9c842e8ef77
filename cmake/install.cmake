# What `cmake --install` puts beside the program, and the Debian package
# that `cpack -G DEB` makes of it (on Windows the ZIP below). Included from the top-level CMakeLists.txt;
# it works wherever it is included after project(), because the packaging
# settings are filled in when the top-level directory has been read.
#
#   <prefix>/bin/huemark                          (the top-level file)
#   <prefix>/bin/huemark-view                     (src/view, when it is there)
#   <prefix>/bin/huemark-check                    (src/check, built with src/view)
#   <prefix>/share/man/man1/huemark.1.gz          (plain huemark.1 without gzip)
#   <prefix>/share/man/man1/huemark-view.1.gz     (with huemark-view)
#   <prefix>/share/man/man1/huemark-check.1.gz    (with huemark-check)
#   <prefix>/share/doc/huemark/README.md
#   <prefix>/share/doc/huemark/examples/...       (the example board, example/)

include_guard(GLOBAL)

get_filename_component(HUEMARK_TOP_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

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
  #   huemark.txt (the manual for Windows), board-hook.bat (a board's batch
  #   file), the companions' man pages as text (huemark-view.txt,
  #   huemark-check.txt), example\ (the example board)
  # All the texts get CR LF line ends, as Notepad and cmd take them.
  set(HUEMARK_DOC_DIR ".")
  set(HUEMARK_EXAMPLE_DIR "example")
  set(_huemark_windows_texts)
  foreach(text huemark.txt board-hook.bat)
    set(_source "${HUEMARK_TOP_DIR}/doc/windows/${text}")
    set(_crlf "${PROJECT_BINARY_DIR}/doc/${text}")
    add_custom_command(
      OUTPUT "${_crlf}"
      COMMAND "${CMAKE_COMMAND}" -DIN=${_source} -DOUT=${_crlf}
        -P "${HUEMARK_TOP_DIR}/cmake/crlf.cmake"
      DEPENDS "${_source}" "${HUEMARK_TOP_DIR}/cmake/crlf.cmake"
      COMMENT "Writing ${text} with CR LF line ends"
      VERBATIM)
    list(APPEND _huemark_windows_texts "${_crlf}")
  endforeach()
  add_custom_target(huemark_windows_texts ALL DEPENDS ${_huemark_windows_texts})
  install(FILES ${_huemark_windows_texts} DESTINATION "${HUEMARK_DOC_DIR}")
  # huemark's own manual is the Windows one above; the companions' man pages
  # go as text.
  list(REMOVE_ITEM _huemark_man_pages huemark)
  find_program(HUEMARK_GROFF groff)
  mark_as_advanced(HUEMARK_GROFF)
  if(HUEMARK_GROFF AND _huemark_man_pages)
    set(_huemark_man_texts)
    foreach(_page ${_huemark_man_pages})
      set(_text "${PROJECT_BINARY_DIR}/doc/${_page}.txt")
      add_custom_command(
        OUTPUT "${_text}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/doc"
        COMMAND sh -c "\"$0\" -man -Tascii -P-cbou \"$1\" | sed 's/$/\\r/' > \"$2\""
          "${HUEMARK_GROFF}" "${HUEMARK_TOP_DIR}/doc/${_page}.1" "${_text}"
        DEPENDS "${HUEMARK_TOP_DIR}/doc/${_page}.1"
        COMMENT "Writing the man page ${_page}(1) as text"
        VERBATIM)
      list(APPEND _huemark_man_texts "${_text}")
    endforeach()
    add_custom_target(huemark_man_text ALL DEPENDS ${_huemark_man_texts})
    install(FILES ${_huemark_man_texts} DESTINATION "${HUEMARK_DOC_DIR}")
  elseif(_huemark_man_pages)
    message(WARNING "groff not found (Debian: groff-base): the companions' man pages are left out of the ZIP")
  endif()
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
endif()

install(FILES "${HUEMARK_TOP_DIR}/README.md" DESTINATION "${HUEMARK_DOC_DIR}")
# The example board keeps its bytes (CR LF line ends) as they are.
install(DIRECTORY "${HUEMARK_TOP_DIR}/example/" DESTINATION "${HUEMARK_EXAMPLE_DIR}")

# --- The Debian package ----------------------------------------------------

set(CPACK_PACKAGE_NAME "huemark")
set(CPACK_PACKAGE_VENDOR "Huemark developers")
set(CPACK_PACKAGE_CONTACT "Huemark developers <huemark@localhost>")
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

set(CPACK_DEBIAN_PACKAGE_NAME "huemark")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Huemark developers <huemark@localhost>")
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

# The package's description names huemark-view only when it is being built,
# which is known once src/view has been read; so CPack's files are written
# at the end of the top-level directory.
function(_huemark_write_cpack_config)
  set(description
    "Huemark runs on every message a caller posts on the board. It turns the\n"
    "caller's pipe codes (|14 for yellow, |09 for bright blue, ...) into ANSI\n"
    "colour escapes, puts the sysop's line colour back after every line break\n"
    "and square bracket, appends a framed tagline picked at random from the\n"
    "sysop's taglines file, replaces the message file in one atomic step and\n"
    "thanks the caller by name.")
  if(TARGET huemark-view)
    list(APPEND description
      "\n\n"
      "The package also holds huemark-view, which shows a colourised message\n"
      "as a caller's terminal would, or writes it as an HTML page, and\n"
      "huemark-check, which checks a board's set-up before it goes live.")
  endif()
  string(CONCAT description ${description})
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
  set(CPACK_PACKAGE_DESCRIPTION "${description}")
  include(CPack)
endfunction()
cmake_language(DEFER CALL _huemark_write_cpack_config)
