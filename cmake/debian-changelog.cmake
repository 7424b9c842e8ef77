# Writes CHANGELOG.md as a Debian changelog, the form a Debian package
# carries as /usr/share/doc/<package>/changelog.gz. Run by the build:
#
#   cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=huemark
#         "-DMAINTAINER=Name <address>" -P cmake/debian-changelog.cmake
#
# CHANGELOG.md holds one entry per version, newest first:
#
#   ## 1.0.0 (2026-12-20)
#
#   - A change, its lines continued with
#     an indent of two.
#
# which becomes
#
#   huemark (1.0.0) unstable; urgency=medium
#
#     * A change, its lines continued with
#       an indent of two.
#
#    -- Name <address>  Sun, 20 Dec 2026 00:00:00 +0000
#
# Text before the first entry is left out. Anything else in an entry, or a
# heading of another form, stops the build with the line it is on.

cmake_minimum_required(VERSION 3.25)
foreach(var CHANGELOG OUTPUT PACKAGE MAINTAINER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "debian-changelog.cmake: ${var} is not set")
  endif()
endforeach()

# The English day and month names of a date, as RFC 5322 has them.
function(_rfc5322_date year month day out)
  # Sakamoto's method: 0 is Sunday.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${weekday} day_name)
  list(GET months ${index} month_name)
  math(EXPR day_number "${day}")
  set(${out} "${day_name}, ${day_number} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

file(READ "${CHANGELOG}" text)
# Lines as a list: semicolons and square brackets, which a CMake list
# would take for its own, stand in as placeholders until the end.
string(REPLACE "\r" "" text "${text}")
string(REPLACE ";" "@semicolon@" text "${text}")
string(REPLACE "[" "@open@" text "${text}")
string(REPLACE "]" "@close@" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(result "")
set(in_entry FALSE)
set(trailer "")
set(line_number 0)
set(entries 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  if(line MATCHES "^## ")
    if(NOT line MATCHES "^## ([0-9][0-9A-Za-z.+~]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      message(FATAL_ERROR "${CHANGELOG}:${line_number}: not a heading '## VERSION (YYYY-MM-DD)': ${line}")
    endif()
    set(version "${CMAKE_MATCH_1}")
    _rfc5322_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
    string(APPEND result "${trailer}${PACKAGE} (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${MAINTAINER}  ${date}\n\n")
    set(in_entry TRUE)
    math(EXPR entries "${entries} + 1")
  elseif(NOT in_entry OR line STREQUAL "")
    # Text before the first entry, and blank lines.
  elseif(line MATCHES "^- (.*)$")
    string(APPEND result "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  ([^ ].*)$")
    string(APPEND result "    ${CMAKE_MATCH_1}\n")
  else()
    message(FATAL_ERROR "${CHANGELOG}:${line_number}: in an entry, neither '- ' nor a continuation indented by two: ${line}")
  endif()
endforeach()
if(entries EQUAL 0)
  message(FATAL_ERROR "${CHANGELOG}: no entry '## VERSION (YYYY-MM-DD)'")
endif()
# The trailer of the last entry, without the blank line after it.
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
string(APPEND result "${trailer}")
string(REPLACE "@semicolon@" ";" result "${result}")
string(REPLACE "@open@" "[" result "${result}")
string(REPLACE "@close@" "]" result "${result}")
file(WRITE "${OUTPUT}" "${result}")
