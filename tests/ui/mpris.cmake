# SPDX-License-Identifier: GPL-3.0-or-later
# The media controls (MPRIS), called with gdbus from other processes. Each
# test runs on a session bus of its own: CTest starts it under
# dbus-run-session, which ends the bus with the test.
find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)

add_library(quenvale_mpris_client STATIC ${CMAKE_CURRENT_LIST_DIR}/mpris_client.cpp)
target_link_libraries(quenvale_mpris_client PUBLIC quenvale_e2e_support quenvale_test_support)

# The window inside the test program, its media controls called by gdbus.
add_executable(mpris_window_test ${CMAKE_CURRENT_LIST_DIR}/mpris_window_test.cpp)
target_link_libraries(mpris_window_test PRIVATE quenvale_ui quenvale_mpris_client quenvale_test_support
  quenvale_gui_test_main PkgConfig::OPENAL PkgConfig::GIO)

# The built player, started as its users start it.
add_executable(mpris_player_test ${CMAKE_CURRENT_LIST_DIR}/mpris_player_test.cpp)
target_link_libraries(mpris_player_test PRIVATE quenvale_mpris_client quenvale_test_support GTest::gtest_main)
target_compile_definitions(mpris_player_test PRIVATE QUENVALE_PLAYER="$<TARGET_FILE:quenvale>")
add_dependencies(mpris_player_test quenvale)

# The built player on a private PulseAudio daemon that the test freezes
# (pulseaudio and pulseaudio-utils; skipped without them).
add_executable(sound_server_player_test ${CMAKE_CURRENT_LIST_DIR}/sound_server_player_test.cpp)
target_link_libraries(sound_server_player_test PRIVATE quenvale_mpris_client quenvale_test_support
  GTest::gtest_main)
target_compile_definitions(sound_server_player_test PRIVATE QUENVALE_PLAYER="$<TARGET_FILE:quenvale>")
add_dependencies(sound_server_player_test quenvale)

foreach(target mpris_window_test mpris_player_test sound_server_player_test)
  # gtest_discover_tests runs the listing and every test through the emulator.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${DBUS_RUN_SESSION};--")
  quenvale_gui_test(${target})
endforeach()
