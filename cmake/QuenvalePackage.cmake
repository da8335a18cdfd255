# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages (CPack DEB), one per install component:
#   quenvale       (architecture-specific) the programs, launcher, desktop
#                  entry, metainfo, icons, translations and manual pages: every
#                  install rule that names no component
#   quenvale-data  (Architecture: all) the demo installation, share/quenvale
# quenvale depends on quenvale-data of the same version; its library
# dependencies are worked out by dpkg-shlibdeps. Every ELF file is stripped as
# dh_strip strips it (with its .comment and .note sections) before packing.
# scripts/package builds them; `cpack -G DEB` in any configured build folder
# does too.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenvale)
set(CPACK_PACKAGE_VENDOR "Quenvale developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUENVALE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUENVALE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Both packages are built from the one source: lintian checks them together.
set(CPACK_DEBIAN_PACKAGE_SOURCE quenvale)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified data)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Each package's description: its synopsis, then the long text.
set(_about "Quenvale plays ambiences as a living background: continuous sounds
fade in, one-shot sounds recur at random every 10 to 60 seconds, and two
mix controls, Intensity and Activity, reshape the mix by hand or drifting
on their own.")

set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME quenvale)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_UNSPECIFIED_DEPENDS data)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "player of ambient soundscapes
${_about}
.
The player comes with a launcher, a menu entry, quenvale-check, which finds
what the player would play wrongly in an installation of ambiences, and
quenvale-render, which renders an ambience session into a sound file.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME quenvale-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_DESCRIPTION "player of ambient soundscapes - demo ambiences
${_about}
.
This package holds the demo ambiences that the player starts with: their
sounds, pictures and descriptions, and the pictures of the player's window.")

set(CPACK_QUENVALE_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/strip_packaged_binaries.cmake)
include(CPack)
