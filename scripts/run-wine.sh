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
cmake -S . -B "build/$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
cmake --build "build/$build" --target zentorik -j"$(nproc)" >/dev/null
source scripts/wine-session.sh
trap wine_session_stop EXIT
wine_prefix_init "$PWD/build/wine-run"
# Under ru_RU.UTF-8 Wine's ANSI code page is 1251, the results list's.
LC_ALL=ru_RU.UTF-8 wine "build/$build/win/zentorik.exe"
