# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages of this build as a distribution's checks see them:
# lintian at --pedantic, every tag shown, finds no error, warning or
# informational tag that the packages do not override with a reason (the
# comment above the override); and hardening-check passes on every program.
#   cmake -DPACKAGES=<folder of the .debs> -DLINTIAN=<program> -DLINTIAN_EXPLAIN_TAGS=<program>
#         -DHARDENING_CHECK=<program> -DWORK=<scratch folder> -P check_debian_packages.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB packages "${PACKAGES}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected the two packages in ${PACKAGES}, found: ${packages}")
endif()
set(failures "")

# lintian says, for each tag, a letter (E W I P X: error, warning,
# information, pedantic, experimental; O overridden) and, before an
# overridden one, the override's comment as N: lines.
execute_process(COMMAND ${LINTIAN} --pedantic --display-info --display-experimental --show-overrides
    --tag-display-limit 0 ${packages}
  OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REGEX REPLACE "running with root privileges is not recommended!\n?" "" errors "${errors}")
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  string(APPEND failures "lintian ended with ${status}:\n${errors}${report}\n")
endif()
string(REPLACE ";" "\\;" report "${report}")
string(REPLACE "\n" ";" lines "${report}")
set(reason OFF)
set(overridden "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[EWIPX]: ")
    string(APPEND failures "${line}\n")
  elseif(line MATCHES "^O: [^ ]+ ([^ ]+)")
    if(NOT reason)
      string(APPEND failures "overridden without a reason: ${line}\n")
    endif()
    list(APPEND overridden ${CMAKE_MATCH_1})
  endif()
  if(line MATCHES "^N: ")
    set(reason ON)
  elseif(line MATCHES "^O: ")
    # One comment may explain the overrides that follow it.
  else()
    set(reason OFF)
  endif()
endforeach()

# An override may explain an informational tag, never hide an error or a
# warning.
list(REMOVE_DUPLICATES overridden)
foreach(tag IN LISTS overridden)
  execute_process(COMMAND ${LINTIAN_EXPLAIN_TAGS} ${tag} OUTPUT_VARIABLE explanation ERROR_QUIET)
  if(NOT explanation MATCHES "Visibility: (info|pedantic|classification)")
    string(APPEND failures "an override hides ${tag}, which is not informational\n")
  endif()
endforeach()

# Every ELF file of the packages, unpacked.
file(REMOVE_RECURSE "${WORK}")
foreach(package IN LISTS packages)
  execute_process(COMMAND dpkg-deb -x ${package} ${WORK} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${package}")
  endif()
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false "${WORK}/*")
set(programs "")
foreach(file IN LISTS files)
  if(NOT IS_SYMLINK "${file}")
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND programs "${file}")
    endif()
  endif()
endforeach()
if(NOT programs)
  string(APPEND failures "no program in the packages\n")
endif()
# Control-flow protection is compiled in (-fcf-protection) but cannot show:
# the C library's start files of Debian 12 lack its property note, so the
# linker drops it from every program (dpkg's own as well).
foreach(program IN LISTS programs)
  execute_process(COMMAND ${HARDENING_CHECK} --nocfprotection ${program} OUTPUT_VARIABLE report ERROR_VARIABLE report
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(APPEND failures "hardening-check:\n${report}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
