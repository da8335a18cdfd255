# SPDX-License-Identifier: GPL-3.0-or-later
# Every catalogue of LINGUAS compiles cleanly with msgfmt --check (formats,
# header) and translates exactly the texts of the template: none missing,
# untranslated or fuzzy, none the template no longer has. Every .po file of
# the folder is listed in LINGUAS.
#   cmake -DPO_DIR=<po> -DMSGFMT=<msgfmt> -DMSGCMP=<msgcmp> -P check_catalogues.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${PO_DIR}/LINGUAS" languages REGEX "^[^#]")
list(TRANSFORM languages STRIP)
set(failures "")

file(GLOB catalogues RELATIVE "${PO_DIR}" "${PO_DIR}/*.po")
foreach(catalogue IN LISTS catalogues)
  string(REGEX REPLACE "\\.po$" "" language "${catalogue}")
  if(NOT language IN_LIST languages)
    string(APPEND failures "${catalogue} is not listed in LINGUAS\n")
  endif()
endforeach()

foreach(language IN LISTS languages)
  set(po "${PO_DIR}/${language}.po")
  execute_process(COMMAND ${MSGFMT} --check --statistics --output-file=/dev/null "${po}"
    RESULT_VARIABLE failed ERROR_VARIABLE report OUTPUT_VARIABLE report)
  if(failed OR report MATCHES "untranslated|fuzzy")
    string(APPEND failures "${language}.po: ${report}")
  endif()
  # Both ways: the template's texts all translated, and nothing else.
  foreach(pair "${po};${PO_DIR}/quenvale.pot" "--use-untranslated;${PO_DIR}/quenvale.pot;${po}")
    execute_process(COMMAND ${MSGCMP} ${pair} RESULT_VARIABLE failed ERROR_VARIABLE report)
    if(failed)
      string(APPEND failures "${language}.po against the template: ${report}")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
