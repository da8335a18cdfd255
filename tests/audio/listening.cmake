# SPDX-License-Identifier: GPL-3.0-or-later
# Listening test: the player's real output, rendered by OpenAL Soft's wave
# writer into a file that the test then analyses.
#
# OpenAL Soft reads its configuration once per process, so the test has an
# executable of its own. Its environment names a configuration that selects
# the wave writer, and leaves out ALSOFT_DRIVERS: when set, that variable
# overrides the drivers line of any configuration file.
set(QUENVALE_LISTENING_WAV ${CMAKE_CURRENT_BINARY_DIR}/listening_output.wav)
set(QUENVALE_LISTENING_CONF ${CMAKE_CURRENT_BINARY_DIR}/listening_alsoft.conf)
file(WRITE ${QUENVALE_LISTENING_CONF}
  "# Written by tests/audio/listening.cmake.\n"
  "[general]\n"
  "drivers=wave\n"
  "frequency=44100\n"
  "channels=stereo\n"
  "sample-type=float32\n"
  "period_size=441\n"
  "hrtf=false\n"
  "\n"
  "[wave]\n"
  "file=${QUENVALE_LISTENING_WAV}\n")

set(QUENVALE_LISTENING_ENV ${QUENVALE_TEST_ENV})
list(FILTER QUENVALE_LISTENING_ENV EXCLUDE REGEX "^ALSOFT_DRIVERS=")
list(APPEND QUENVALE_LISTENING_ENV "ALSOFT_CONF=${QUENVALE_LISTENING_CONF}")
add_executable(audio_listening_test listening_test.cpp sleep_listening_test.cpp)
target_link_libraries(audio_listening_test PRIVATE
  quenvale_ui quenvale_test_support quenvale_gui_test_main)
# One CTest test per listening test, added directly: the environment is a
# list, and it reaches the test whole only through set_tests_properties. They
# take turns with the output file, each on a display of its own.
quenvale_on_a_free_display(audio_listening_test)
foreach(name Listening.FadeInStopPlayAndMasterVolumeAsHeard ListeningToSleep.WindDownStopAndPlayAsHeard)
  add_test(NAME ${name} COMMAND audio_listening_test --gtest_filter=${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${QUENVALE_LISTENING_ENV}" RESOURCE_LOCK ${QUENVALE_LISTENING_WAV} TIMEOUT 60)
endforeach()

# Decoded sounds heard through a voice, without a window: the same writer
# into a file of their own. One test per process, taking turns with the file.
set(QUENVALE_SOUND_LISTENING_WAV ${CMAKE_CURRENT_BINARY_DIR}/sound_listening_output.wav)
set(QUENVALE_SOUND_LISTENING_CONF ${CMAKE_CURRENT_BINARY_DIR}/sound_listening_alsoft.conf)
file(READ ${QUENVALE_LISTENING_CONF} QUENVALE_SOUND_LISTENING_TEXT)
string(REPLACE "${QUENVALE_LISTENING_WAV}" "${QUENVALE_SOUND_LISTENING_WAV}"
  QUENVALE_SOUND_LISTENING_TEXT "${QUENVALE_SOUND_LISTENING_TEXT}")
file(WRITE ${QUENVALE_SOUND_LISTENING_CONF} "${QUENVALE_SOUND_LISTENING_TEXT}")
add_executable(audio_sound_listening_test sound_listening_test.cpp)
target_link_libraries(audio_sound_listening_test PRIVATE
  quenvale_audio quenvale_test_support GTest::gtest_main)
quenvale_discover_tests(audio_sound_listening_test ENV "ALSOFT_CONF=${QUENVALE_SOUND_LISTENING_CONF}"
  LOCK ${QUENVALE_SOUND_LISTENING_WAV})
