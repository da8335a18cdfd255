# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader and a keyboard find of the built player. Each test runs
# on a session bus of its own (dbus-run-session), which starts the
# accessibility bus (at-spi2-core) when asked; the player's tree is read
# through AT-SPI by Debian's pyatspi, with Debian's /usr/bin/python3.
find_package(nlohmann_json 3 REQUIRED)

add_executable(accessibility_test ${CMAKE_CURRENT_LIST_DIR}/e2e/accessibility_test.cpp)
target_link_libraries(accessibility_test PRIVATE quenvale_mpris_client quenvale_test_support GTest::gtest_main
  nlohmann_json::nlohmann_json)
target_compile_definitions(accessibility_test PRIVATE QUENVALE_PLAYER="$<TARGET_FILE:quenvale>"
  ATSPI_READER="${CMAKE_CURRENT_LIST_DIR}/e2e/atspi_reader.py")
add_dependencies(accessibility_test quenvale)
set_target_properties(accessibility_test PROPERTIES CROSSCOMPILING_EMULATOR "${DBUS_RUN_SESSION};--")
quenvale_gui_test(accessibility_test)
