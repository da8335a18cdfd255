#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a window test on an X display that no other window test is using, so
# that window tests run side by side without sharing a pointer, a focus or a
# screen. The displays are those named in QUENVALE_TEST_DISPLAYS (scripts/test
# starts one Xvfb per parallel test), else the one in DISPLAY; a display is
# held through a lock on a file of its own for as long as the test runs, and a
# test waits for one to come free.
# Usage: on_a_free_display.sh <program> [arguments...]
set -euo pipefail

read -r -a displays <<<"${QUENVALE_TEST_DISPLAYS:-${DISPLAY:-}}"
if [ ${#displays[@]} -eq 0 ]; then
  exec "$@"
fi

locks="${TMPDIR:-/tmp}"
while :; do
  for display in "${displays[@]}"; do
    exec {lock}>"$locks/quenvale-test-display-${display//[^0-9A-Za-z]/_}.lock"
    if flock -n "$lock"; then
      # The program inherits the open lock, which ends with it.
      export DISPLAY="$display"
      # The displays of scripts/test are not reset between tests
      # (-noreset): the pointer goes back to where a fresh server puts it,
      # the middle of the screen, not where the last test left it (over
      # where a control now is, it would show the control's tooltip).
      if [ -n "${QUENVALE_TEST_DISPLAYS:-}" ] && command -v xdotool >/dev/null; then
        read -r width height < <(xdotool getdisplaygeometry)
        xdotool mousemove "$((width / 2))" "$((height / 2))"
      fi
      exec "$@"
    fi
    exec {lock}>&-
  done
  sleep 0.05
done
