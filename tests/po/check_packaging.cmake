# SPDX-License-Identifier: GPL-3.0-or-later
# The translated desktop entry passes desktop-file-validate and the metainfo
# passes appstreamcli validate; both carry every language of LINGUAS: the
# entry its GenericName, Comment and Keywords, the metainfo its summary and
# both description paragraphs.
#   cmake -DPO_DIR=<po> -DDESKTOP_ENTRY=<file> -DMETAINFO=<file>
#         -DDESKTOP_FILE_VALIDATE=<program> -DAPPSTREAMCLI=<program> -P check_packaging.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${PO_DIR}/LINGUAS" languages REGEX "^[^#]")
list(TRANSFORM languages STRIP)
set(failures "")

execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${DESKTOP_ENTRY}" RESULT_VARIABLE failed
  OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(failed)
  string(APPEND failures "desktop-file-validate: ${report}")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net "${METAINFO}" RESULT_VARIABLE failed
  OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(failed)
  string(APPEND failures "appstreamcli validate: ${report}")
endif()

file(READ "${DESKTOP_ENTRY}" entry)
file(READ "${METAINFO}" metainfo)
foreach(language IN LISTS languages)
  foreach(key GenericName Comment Keywords)
    if(NOT entry MATCHES "\n${key}\\[${language}\\]=[^\n]")
      string(APPEND failures "the desktop entry has no ${key}[${language}]\n")
    endif()
  endforeach()
  if(NOT metainfo MATCHES "<summary xml:lang=\"${language}\">[^<]")
    string(APPEND failures "the metainfo has no ${language} summary\n")
  endif()
  string(REGEX MATCHALL "<p xml:lang=\"${language}\">[^<]" paragraphs "${metainfo}")
  list(LENGTH paragraphs count)
  if(NOT count EQUAL 2)
    string(APPEND failures "the metainfo has ${count} ${language} description paragraphs, not 2\n")
  endif()
endforeach()
# The player's name stays as it is.
if(entry MATCHES "\nName\\[" OR metainfo MATCHES "<name xml:lang=")
  string(APPEND failures "the player's name is translated\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
