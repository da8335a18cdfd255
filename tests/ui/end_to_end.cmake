# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end tests: the built player and the main window driven by real
# input events through the X server, each on a display of its own; the
# minimise cases start their own window manager (openbox).
find_package(X11 REQUIRED)

add_library(quenvale_e2e_support STATIC ${CMAKE_CURRENT_LIST_DIR}/e2e/x_session.cpp)
target_include_directories(quenvale_e2e_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(quenvale_e2e_support PUBLIC X11::X11)

# The player as a separate process.
add_executable(end_to_end_test ${CMAKE_CURRENT_LIST_DIR}/end_to_end_test.cpp)
target_link_libraries(end_to_end_test PRIVATE quenvale_e2e_support quenvale_test_support GTest::gtest_main)
target_compile_definitions(end_to_end_test PRIVATE QUENVALE_PLAYER="$<TARGET_FILE:quenvale>")
add_dependencies(end_to_end_test quenvale)
quenvale_gui_test(end_to_end_test)

# The main window inside the test program, driven by wxUIActionSimulator.
add_executable(window_input_test ${CMAKE_CURRENT_LIST_DIR}/e2e/window_input_test.cpp)
target_link_libraries(window_input_test PRIVATE quenvale_ui quenvale_test_support quenvale_gui_test_main
  PkgConfig::GTK3 PkgConfig::OPENAL)
quenvale_gui_test(window_input_test)
