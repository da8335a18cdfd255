# Writes the translation template of the player: the texts of its sources
# (marked with _, wxGetTranslation, wxTRANSLATE and the like), of its desktop
# entry and of its metainfo.
#
#   cmake -DSOURCE_DIR=<repository> -DOUTPUT=<file.pot> [-DXGETTEXT=<xgettext>]
#         [-DCHECK=ON -DFRESH=<file.pot>] -P make_pot.cmake
#
# The output is written to a temporary file first and replaces OUTPUT only
# when its messages changed, so the committed template keeps its date until
# there is something new in it. With CHECK, OUTPUT is only compared with a
# fresh template written to FRESH, and the script fails when they differ.
cmake_minimum_required(VERSION 3.25)
foreach(required SOURCE_DIR OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make_pot.cmake: ${required} is not set")
  endif()
endforeach()
if(NOT XGETTEXT)
  find_program(XGETTEXT xgettext REQUIRED)
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")
list(SORT sources)
set(desktopEntry packaging/org.quenvale.Quenvale.desktop.in)
set(metainfo packaging/org.quenvale.Quenvale.metainfo.xml.in)
if(CHECK)
  set(temporary "${FRESH}")
else()
  set(temporary "${OUTPUT}.new")
endif()

# File names without line numbers: moving code about does not change the template.
set(common --directory=${SOURCE_DIR} --output=${temporary} --from-code=UTF-8 --add-location=file
  --package-name=Quenvale --package-version=1.01 --msgid-bugs-address=)
# C++: the library's marks, as its documentation lists them.
set(cxx --language=C++ --add-comments=TRANSLATORS: --keyword=_ --keyword=wxGetTranslation
  --keyword=wxTRANSLATE --keyword=wxPLURAL:1,2 --keyword=wxGETTEXT_IN_CONTEXT:1c,2
  --keyword=wxTRANSLATE_IN_CONTEXT:1c,2 --keyword=wxGETTEXT_IN_CONTEXT_PLURAL:1c,2,3)
# The desktop entry without its Name: the player's name is never translated.
set(desktop --join-existing --language=Desktop --add-comments=TRANSLATORS: --keyword
  --keyword=GenericName --keyword=Comment --keyword=Keywords)

foreach(step "${cxx};${sources}" "${desktop};${desktopEntry}" "--join-existing;${metainfo}")
  execute_process(COMMAND ${XGETTEXT} ${common} ${step} RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    file(REMOVE "${temporary}")
    message(FATAL_ERROR "xgettext failed: ${errors}")
  endif()
  # The player has no address for reports on its texts; xgettext says so every time.
  string(REGEX REPLACE "[^\n]*warning: The option\n?[^\n]*--msgid-bugs-address was not specified.*" "" errors "${errors}")
  if(errors)
    message(WARNING "xgettext: ${errors}")
  endif()
endforeach()

# Our own opening comment in place of xgettext's placeholders.
file(READ "${temporary}" template)
string(REGEX REPLACE "^(# [^\n]*\n|#\n)+" "# The texts of Quenvale, its desktop entry and its metainfo, for translators.\n# Written by the build's pot target; not edited by hand.\n#\n" template "${template}")
file(WRITE "${temporary}" "${template}")

# Compare without the creation date, which changes on every run.
function(read_without_date path result)
  set(text "")
  if(EXISTS "${path}")
    file(READ "${path}" text)
    string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" text "${text}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
read_without_date("${temporary}" fresh)
read_without_date("${OUTPUT}" current)
if(CHECK)
  if(NOT fresh STREQUAL current)
    execute_process(COMMAND diff -u "${OUTPUT}" "${temporary}")
    message(FATAL_ERROR "${OUTPUT} is out of date with the sources: run the build's pot target")
  endif()
elseif(fresh STREQUAL current)
  file(REMOVE "${temporary}")
else()
  file(RENAME "${temporary}" "${OUTPUT}")
  message(STATUS "Wrote ${OUTPUT}")
endif()
