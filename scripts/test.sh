#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh linux

echo "== Linux x86-64 build and tests"
cmake -S . -B build/linux -DZENTORIK_TESTS=ON >/dev/null
cmake --build build/linux -j"$jobs"
ctest --test-dir build/linux --output-on-failure
# The machine tests again on a busy machine: twice as many spinning processes
# as CPUs sharing the tests' CPU, and without the priority raise, so that
# nothing keeps the other processes out of a pair but its re-timing.
echo "== Linux machine tests under load, unprivileged"
bash tests/load/machine-tests.sh --load --as nobody build/linux
# And beside a parallel build of the project on every CPU, as on a
# developer's machine: compilers starting and ending move the core's clock
# and share the cores.
echo "== Linux machine tests beside a parallel build"
bash tests/load/machine-tests.sh --beside-build build/linux

# (Windows builds under Wine: the 32-bit and 64-bit .exe builds, their core
# and machine tests, and the UI tests of zentorik.exe on an Xvfb display of
# their own. Each build leaves the screenshots zentorik-wine.png (code page
# 1251), zentorik-wine-cp1252.png, -cp932.png, -144dpi.png and -192dpi.png.)
echo "== Windows builds (MinGW-w64, 32-bit and 64-bit) and tests under Wine"
windows_start=$SECONDS
bash scripts/install-deps.sh windows
for target in win32:i686 win64:x86_64; do
  cmake -S . -B "build/${target%%:*}" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-${target#*:}.cmake" >/dev/null
  cmake --build "build/${target%%:*}" -j"$jobs"
done
source scripts/wine-session.sh
trap wine_session_stop EXIT
wine_xvfb_start
wine_prefix_init "$PWD/build/wine"
# Xvfb has no window manager: Wine draws the caption and frame itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
for build in win32 win64; do
  echo "== $build under Wine"
  ctest --test-dir "build/$build" --output-on-failure
  # Wine passes no priority on to the host's scheduler: under load only the
  # re-timing of a disturbed pair keeps the readings.
  echo "== $build machine tests under Wine, under load"
  bash tests/load/machine-tests.sh --load "build/$build"
  echo "== $build machine tests under Wine, beside a parallel build"
  bash tests/load/machine-tests.sh --beside-build "build/$build"
done
wine_session_stop
trap - EXIT
echo "== Windows: $((SECONDS - windows_start)) s; screenshots build/win32/zentorik-wine.png, build/win64/zentorik-wine.png"

# The release packages from the three build trees: a .deb and a .tar.gz of
# the console program, a ZIP per Windows build with the zentorik.exe its UI
# tests ran; SHA256SUMS beside them. Then the check of what they hold, and
# that check against packages spoilt on purpose.
echo "== Release packages (build/packages)"
bash scripts/package.sh
package_args=(build/packages --console build/linux/console/zentorik --windows build/win32 build/win64)
python3 tests/packages/check_packages.py "${package_args[@]}"
python3 tests/packages/check_packages_test.py "${package_args[@]}"

echo "== Linux under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/test-sanitize.sh
