#!/usr/bin/env bash
# zydis-mingw.sh empties its prefix before each build: a directory that holds
# files it did not make is refused, with status 2 and nothing touched, and
# nothing is fetched (apt-get is a stand-in that notes being called).
# Usage: zydis_mingw_test.sh SCRIPT
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/prefix/lib"
printf '#!/bin/sh\ntouch "%s/apt-get-called"\nexit 1\n' "$work" >"$work/bin/apt-get"
chmod +x "$work/bin/apt-get"
echo mine >"$work/prefix/lib/keep"

err=$(PATH="$work/bin:$PATH" bash "$script" "$work/prefix" 2>&1 >/dev/null)
status=$?
failed=0
[ "$status" -eq 2 ] || { echo "status $status, not 2"; failed=1; }
[[ $err == *"holds files of another"* ]] || { echo "said: $err"; failed=1; }
[ "$(cat "$work/prefix/lib/keep" 2>/dev/null)" = mine ] || { echo "the prefix's file is gone or changed"; failed=1; }
[ "$(find "$work/prefix" | wc -l)" -eq 3 ] || { echo "the prefix gained files:"; find "$work/prefix"; failed=1; }
[ ! -e "$work/apt-get-called" ] || { echo "apt-get was called"; failed=1; }
[ "$failed" -eq 0 ] && echo "a foreign prefix refused, untouched: ok"
exit "$failed"
