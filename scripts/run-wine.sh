#!/usr/bin/env bash
# Builds zentorik.exe and opens it under Wine on this X display, in a Wine
# prefix of its own (build/wine-run); returns when the window is closed.
#   run-wine.sh [win32|win64]    the 32-bit build (default) or the 64-bit one
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-win32}
case "$build" in
  win32) toolchain=cmake/mingw-w64-i686.cmake ;;
  win64) toolchain=cmake/mingw-w64-x86_64.cmake ;;
  *) echo "usage: run-wine.sh [win32|win64]" >&2; exit 2 ;;
esac
if [ -z "${DISPLAY:-}" ]; then
  echo "run-wine: no X display to open the window on (DISPLAY is not set)" >&2
  exit 1
fi
bash scripts/install-deps.sh windows
# The 64-bit build's Zydis (scripts/zydis-mingw.sh; at once when built).
[ "$build" != win64 ] || bash scripts/zydis-mingw.sh build/zydis/win64
cmake -S . -B "build/$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
cmake --build "build/$build" --target zentorik -j"$(nproc)" >/dev/null
source scripts/wine-session.sh
trap wine_session_stop EXIT
# The 64-bit build under Wine's 64-bit loader itself, which runs where the
# kernel runs no 32-bit program too (/usr/bin/wine starts the 32-bit one).
loader=wine
if [ "$build" = win64 ]; then
  wine_probe
  [ -z "$wine_cannot" ] || { echo "run-wine: Wine cannot start here: $wine_cannot" >&2; exit 1; }
  loader=$wine64_loader
elif wine_probe && [ -n "$wine32_cannot" ]; then
  echo "run-wine: $wine32_cannot; bash scripts/run-wine.sh win64 runs the 64-bit build" >&2
  exit 1
fi
wine_prefix_init "$PWD/build/wine-run" "$([ "$build" = win64 ] && echo "$loader")"
# Under ru_RU.UTF-8 Wine's ANSI code page is 1251, the results list's.
LC_ALL=ru_RU.UTF-8 "$loader" "build/$build/win/zentorik.exe"
