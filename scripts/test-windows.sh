#!/usr/bin/env bash
# The Windows part of the test command (test.sh runs it after the Linux
# one, whose build/linux its console tests use): the 32-bit and 64-bit .exe
# builds and their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
source scripts/sections.sh

# (Windows builds under Wine: the 32-bit and 64-bit .exe builds, their core
# and machine tests, and the UI tests of zentorik.exe on an Xvfb display of
# their own. Each build leaves the screenshots zentorik-wine.png (code page
# 1251), zentorik-wine-cp1252.png, -cp932.png, -144dpi.png and -192dpi.png.)
# The 64-bit build runs under Wine's 64-bit loader itself. Where the kernel
# runs no 32-bit program, the 32-bit build is built and checked without
# running it (its resources, disassembly and sleeps, its package), and that is said
# once; so is a Wine that cannot start at all.
section "Windows builds (MinGW-w64, 32-bit and 64-bit)"
windows_start=$SECONDS
bash scripts/install-deps.sh windows
# Zydis and Zycore for the 64-bit build, cross-built from Debian's source
# packages into build/zydis/win64 (where cmake/ZydisWindows.cmake looks);
# at once when they are already there.
zydis_start=$SECONDS
bash scripts/zydis-mingw.sh build/zydis/win64
echo "== Zydis for win64: $((SECONDS - zydis_start)) s"
for target in win32:i686 win64:x86_64; do
  cmake -S . -B "build/${target%%:*}" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-${target#*:}.cmake" >/dev/null
  cmake --build "build/${target%%:*}" -j"$jobs"
done
section_end
source scripts/wine-session.sh
wine_probe
runs=(win32 win64) checked=()
if [ -n "$wine_cannot" ]; then
  echo "== Windows: Wine cannot start here ($wine_cannot); both builds are checked without running them"
  runs=() checked=(win32 win64)
elif [ -n "$wine32_cannot" ]; then
  echo "== win32: $wine32_cannot; it is built and checked without running it"
  runs=(win64) checked=(win32)
fi
for build in "${checked[@]}"; do
  section "$build checked without running it"
  ctest --test-dir "build/$build" --output-on-failure -L host
done
if [ ${#runs[@]} -gt 0 ]; then
  section "Wine prefix build/wine and an X display"
  trap wine_session_stop EXIT
  wine_xvfb_start
  # Where 32-bit programs run, the prefix is made as it always was (wineboot
  # through /usr/bin/wine); elsewhere by the 64-bit loader.
  if [ -z "$wine32_cannot" ]; then
    wine_prefix_init "$PWD/build/wine"
    wine_reg=(wine reg)
  else
    wine_prefix_init "$PWD/build/wine" "$wine64_loader"
    wine_reg=("$wine64_loader" reg)
  fi
  # Xvfb has no window manager: Wine draws the caption and frame itself.
  "${wine_reg[@]}" add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
  for build in "${runs[@]}"; do
    section "$build under Wine"
    ctest --test-dir "build/$build" --output-on-failure
    # Wine passes no priority on to the host's scheduler: under load only the
    # re-timing of a disturbed pair keeps the readings.
    section "$build machine tests under Wine, under load"
    bash tests/load/machine-tests.sh --load "build/$build"
    section "$build machine tests under Wine, beside a parallel build"
    bash tests/load/machine-tests.sh --beside-build "build/$build"
  done
  wine_session_stop
  trap - EXIT
fi
section_end
shots=""
for build in "${runs[@]}"; do shots+=" build/$build/zentorik-wine.png"; done
echo "== Windows: $((SECONDS - windows_start)) s${shots:+; screenshots$shots}"
