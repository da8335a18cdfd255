#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the memcheck cycle under valgrind and fails when memcheck blames the
# player's own code: a definite leak whose memory the player allocated, or an
# error (bad read or write, bad free, use of uninitialised memory) that
# happens in the player's code. Leaks and errors inside the libraries (GTK,
# GLib, fontconfig, OpenAL) are not the player's and are left alone.
# Usage: memcheck.sh <memcheck_cycle executable> <source root>
set -euo pipefail
program="$1"
source_root="$(cd "$2" && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

status=0
valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite \
  --show-leak-kinds=definite --num-callers=40 --fullpath-after= \
  --log-file="$log" "$program" || status=$?
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "memcheck: the cycle failed (exit $status)" >&2
  exit 1
fi

# A record is the run of lines between blank "==pid==" lines. Its culprit is
# the first frame outside valgrind's own replacements and the C++ library
# headers: the code that allocated (for a leak) or that misbehaved.
awk -v src="$source_root/src/" '
  function finish() {
    if (kind != "" && culprit != "" && index(culprit, src) > 0) {
      blamed++
      print record > "/dev/stderr"
    }
    kind = ""; culprit = ""; record = ""
  }
  /^==[0-9]+== *$/ { finish(); next }
  {
    line = $0; sub(/^==[0-9]+== /, "", line)
    record = record line "\n"
    if (line ~ /definitely lost in loss record/ || line ~ /^(Invalid (read|write|free)|Mismatched free|Conditional jump|Use of uninitialised|Syscall param|Source and destination overlap)/)
      kind = line
    if (kind != "" && culprit == "" && line ~ /^ *(at|by) 0x/ && line !~ /vg_replace_|vgpreload_|\/usr\/include\//)
      culprit = line
  }
  END {
    finish()
    if (blamed > 0) { printf("memcheck: %d record(s) in the player'"'"'s code\n", blamed) > "/dev/stderr"; exit 1 }
  }
' "$log"
grep -E "definitely lost:|ERROR SUMMARY" "$log" | sed 's/^==[0-9]*== /memcheck: /'
echo "memcheck: nothing in the player's code"
