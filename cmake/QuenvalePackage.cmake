# The Debian package (CPack DEB): everything the install rules put under the
# prefix, with the library dependencies worked out by dpkg-shlibdeps.
# scripts/package builds it; `cpack -G DEB` in any configured build folder does too.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenvale)
set(CPACK_PACKAGE_VENDOR "Quenvale developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUENVALE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player of ambient soundscapes")
set(CPACK_PACKAGE_DESCRIPTION "Quenvale plays ambiences as a living background: continuous sounds
fade in, one-shot sounds recur at random every 10 to 60 seconds, and two
mix controls, Intensity and Activity, reshape the mix by hand or drifting
on their own. Eight demo ambiences come with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUENVALE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
