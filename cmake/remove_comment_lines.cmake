# SPDX-License-Identifier: GPL-3.0-or-later
# Copies INPUT to OUTPUT without its comment lines (those starting with #).
#   cmake -DINPUT=<file> -DOUTPUT=<file> -P remove_comment_lines.cmake
file(READ "${INPUT}" text)
string(REGEX REPLACE "\n#[^\n]*" "" text "\n${text}")
string(SUBSTRING "${text}" 1 -1 text)
file(WRITE "${OUTPUT}.new" "${text}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
