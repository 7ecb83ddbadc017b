#!/usr/bin/env bash
# wine_probe of scripts/wine-session.sh, which tells the Windows tests what
# can run here: a 32-bit program the kernel refuses (the ELF header of a
# program for another processor, refused as a kernel that runs no 32-bit
# program refuses Wine's 32-bit loader), one that is not there, one that
# runs; and a 64-bit Wine loader that starts or cannot (stand-ins, so that
# this machine's own Wine, or none, does not matter). Each "cannot" is one
# line that names the program and why.
# Usage: wine_probe_test.sh WINE-SESSION.SH
set -u
session=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An ELF executable for AArch64: this kernel answers it "Exec format error".
printf '\177ELF\002\001\001\000\000\000\000\000\000\000\000\000\002\000\267\000' >"$work/foreign"
chmod +x "$work/foreign"
# A Wine loader that starts, and one that cannot go on.
mkdir "$work/good" "$work/bad"
printf '#!/bin/sh\necho wine-8.0\n' >"$work/good/wine64"
printf '#!/bin/sh\necho "wine: could not load ntdll.so" >&2\nexit 1\n' >"$work/bad/wine64"
chmod +x "$work/good/wine64" "$work/bad/wine64"

failed=0
# label | 32-bit program (@: in the test's folder) | wine64 | what wine32_cannot holds | what wine_cannot holds
while IFS='|' read -r label probe path want32 want64; do
  got=$(PATH="$work/$path:$PATH" ZENTORIK_PROBE_32BIT="${probe/@/$work/}" bash -c \
        'source "$1"; wine_probe; printf "%s\n%s\n%s\n" "$wine32_cannot" "$wine_cannot" "$wine64_loader"' _ "$session")
  { read -r got32; read -r got64; read -r loader; } <<<"$got"
  problem=""
  if [ -z "$want32" ]; then [ -z "$got32" ] || problem="32-bit: $got32"
  elif [[ $got32 != *"$want32"* ]]; then problem="32-bit: '$got32', not '$want32'"; fi
  if [ -z "$want64" ]; then [ -z "$got64" ] || problem+=" 64-bit: $got64"
  elif [[ $got64 != *"$want64"* ]]; then problem+=" 64-bit: '$got64', not '$want64'"; fi
  [ "$(wc -l <<<"$got")" -eq 3 ] || problem+=" more than a line each: $got"
  if [ -n "$problem" ]; then
    echo "$label: $problem"
    failed=$((failed + 1))
  else
    echo "$label: ok (loader $loader)"
  fi
done <<CASES
the kernel refuses it|@foreign|good|32-bit programs do not run here ($work/foreign --version: cannot execute binary file: Exec format error)|
it is not there|@none|good|32-bit programs do not run here ($work/none: no such file)|
it runs|$(command -v true)|good||
Wine cannot start|$(command -v true)|bad||$work/bad/wine64 --version: wine: could not load ntdll.so
CASES
echo "$failed failed"
[ "$failed" -eq 0 ]
