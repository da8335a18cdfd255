# SPDX-License-Identifier: GPL-3.0-or-later
# Install layout (GNUInstallDirs), relative to the prefix:
#   bin/quenvale                      launcher: enters an installation, starts the player
#   libexec/quenvale/quenvale         the player
#   share/quenvale/{data,sounds,images}   the demo installation
#   share/applications/<id>.desktop, share/metainfo/<id>.metainfo.xml
#   share/icons/hicolor/<n>x<n>/apps/<id>.png, .../scalable/apps/<id>.svg
#   share/man/man1/{quenvale,quenvale-check,quenvale-render}.1.gz
#   share/doc/quenvale/{copyright,changelog.gz}
# Command-line tools that work on an installation install to bin/ and link
# quenvale_installation (src/catalogue/installation_folder.h) to find it.
#
# Install components, one Debian package each (cmake/QuenvalePackage.cmake):
# the demo installation is the component "data"; everything else, including
# every install rule that names no component, is the program's.
include(GNUInstallDirs)

set(QUENVALE_ID org.quenvale.Quenvale)
set(QUENVALE_HOMEPAGE "https://quenvale.org" CACHE STRING "The project's web address (AppStream, Debian package)")
set(QUENVALE_SCREENSHOT_URL "${QUENVALE_HOMEPAGE}/screenshots/main-window.png" CACHE STRING
  "Where packaging/screenshots/main-window.png is published (AppStream wants a web address)")
set(QUENVALE_MAINTAINER "Quenvale developers <developers@quenvale.org>" CACHE STRING "Debian package maintainer")

set(QUENVALE_PLAYER_INSTALL_DIR ${QUENVALE_INSTALL_EXECUTABLE_DIR})
set(QUENVALE_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/quenvale)
set(QUENVALE_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quenvale)

# The launcher and the tools find everything relative to bin/.
file(RELATIVE_PATH QUENVALE_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/quenvale)
file(RELATIVE_PATH QUENVALE_BIN_TO_PLAYER ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBEXECDIR}/quenvale/quenvale)
# src/catalogue reads it from here.
set(QUENVALE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/install_layout.h.in
  ${QUENVALE_GENERATED_DIR}/quenvale/install_layout.h @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/quenvale.in ${CMAKE_BINARY_DIR}/packaging/quenvale @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The release (version and date) is the top entry of packaging/changelog.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog QUENVALE_CHANGELOG_HEAD LIMIT_COUNT 1)
string(REGEX MATCH "^quenvale \\(([^)]+)\\)" _ "${QUENVALE_CHANGELOG_HEAD}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog starts at version '${CMAKE_MATCH_1}', the project is ${PROJECT_VERSION}")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog QUENVALE_CHANGELOG_TRAILER REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) " _ "${QUENVALE_CHANGELOG_TRAILER}")
set(_day "${CMAKE_MATCH_1}")
set(_year "${CMAKE_MATCH_3}")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _months "${CMAKE_MATCH_2}" _month)
if(_month LESS 0)
  message(FATAL_ERROR "packaging/changelog: no date in '${QUENVALE_CHANGELOG_TRAILER}'")
endif()
math(EXPR _month "${_month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" _month "${_month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" _day "${_day}")
set(QUENVALE_RELEASE_DATE "${_year}-${_month}-${_day}")

# The screenshot's size goes into the metainfo: read from its PNG header.
set(QUENVALE_SCREENSHOT ${PROJECT_SOURCE_DIR}/packaging/screenshots/main-window.png)
file(READ ${QUENVALE_SCREENSHOT} _png_header LIMIT 24 HEX)
string(SUBSTRING "${_png_header}" 32 8 _width_hex)
string(SUBSTRING "${_png_header}" 40 8 _height_hex)
math(EXPR QUENVALE_SCREENSHOT_WIDTH "0x${_width_hex}")
math(EXPR QUENVALE_SCREENSHOT_HEIGHT "0x${_height_hex}")
# The metainfo's template with the values filled in; the translations are
# merged into it by po/.
configure_file(${PROJECT_SOURCE_DIR}/packaging/${QUENVALE_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${QUENVALE_ID}.metainfo.xml.in @ONLY)

# Debian wants the changelog compressed, without a time stamp inside.
set(QUENVALE_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${QUENVALE_CHANGELOG_GZ}
  COMMAND gzip -n -9 -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${QUENVALE_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(quenvale_changelog ALL DEPENDS ${QUENVALE_CHANGELOG_GZ})

# Manual pages: the version and the release date filled in, compressed the
# same way.
set(QUENVALE_MANUAL_PAGES)
foreach(program quenvale quenvale-check quenvale-render)
  set(page ${CMAKE_BINARY_DIR}/packaging/man/${program}.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${program}.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -n -9 -c ${page} > ${page}.gz
    DEPENDS ${page}
    COMMENT "Compressing the manual page ${program}(1)")
  list(APPEND QUENVALE_MANUAL_PAGES ${page}.gz)
endforeach()
add_custom_target(quenvale_manual_pages ALL DEPENDS ${QUENVALE_MANUAL_PAGES})

# The translated desktop entry keeps the template's comments (notes to the
# translators); the installed one goes without them.
set(QUENVALE_INSTALLED_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/packaging/installed/${QUENVALE_ID}.desktop)
add_custom_command(OUTPUT ${QUENVALE_INSTALLED_DESKTOP_ENTRY}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${QUENVALE_DESKTOP_ENTRY} -DOUTPUT=${QUENVALE_INSTALLED_DESKTOP_ENTRY}
    -P ${PROJECT_SOURCE_DIR}/cmake/remove_comment_lines.cmake
  DEPENDS ${QUENVALE_DESKTOP_ENTRY} ${PROJECT_SOURCE_DIR}/cmake/remove_comment_lines.cmake
  COMMENT "Removing the comments of the installed desktop entry"
  VERBATIM)
add_custom_target(quenvale_installed_desktop_entry ALL DEPENDS ${QUENVALE_INSTALLED_DESKTOP_ENTRY})
# po/ makes the translated entry: its target first, in a fresh build too.
add_dependencies(quenvale_installed_desktop_entry quenvale_translations)

install(TARGETS quenvale RUNTIME DESTINATION ${QUENVALE_PLAYER_INSTALL_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/quenvale DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUENVALE_INSTALLED_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUENVALE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QUENVALE_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${QUENVALE_CHANGELOG_GZ}
  DESTINATION ${QUENVALE_DOC_INSTALL_DIR})

# The demo installation and the icons come from the demo synthesizer's output.
if(TARGET quenvale_demo)
  set(_demo ${CMAKE_BINARY_DIR}/demo)
  install(DIRECTORY ${_demo}/data ${_demo}/sounds ${_demo}/images DESTINATION ${QUENVALE_DATA_INSTALL_DIR}
    COMPONENT data)
  # Its package's own copy of the copyright and changelog, and what lintian
  # is told about it; only in the package (a plain install has them once).
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${QUENVALE_CHANGELOG_GZ}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quenvale-data COMPONENT data EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian/quenvale-data
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT data EXCLUDE_FROM_ALL)
  foreach(size 16 24 32 48 64 96 128 256)
    install(FILES ${_demo}/images/icon${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${QUENVALE_ID}.png)
  endforeach()
  install(FILES ${_demo}/images/icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${QUENVALE_ID}.svg)
endif()
