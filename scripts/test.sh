#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

source scripts/sections.sh

bash scripts/install-deps.sh linux
# install-deps has generated the locales the tests run under: here a test
# that finds one missing fails rather than skips.
export ZENTORIK_REQUIRE_LOCALES=1

section "Linux x86-64 build and tests"
cmake -S . -B build/linux -DZENTORIK_TESTS=ON >/dev/null
cmake --build build/linux -j"$jobs"
ctest --test-dir build/linux --output-on-failure
# The machine tests again on a busy machine: twice as many spinning processes
# as CPUs sharing the tests' CPU, and without the priority raise, so that
# nothing keeps the other processes out of a pair but its re-timing.
section "Linux machine tests under load, unprivileged"
bash tests/load/machine-tests.sh --load --as nobody build/linux
# And beside a parallel build of the project on every CPU, as on a
# developer's machine: compilers starting and ending move the core's clock
# and share the cores.
section "Linux machine tests beside a parallel build"
bash tests/load/machine-tests.sh --beside-build build/linux

# The Windows builds under Wine (scripts/test-windows.sh).
section_end
bash scripts/test-windows.sh

# The release packages from the three build trees: a .deb and a .tar.gz of
# the console program, a ZIP per Windows build with the zentorik.exe its UI
# tests ran; SHA256SUMS beside them. Then the check of what they hold, and
# that check against packages spoilt on purpose.
section "Release packages (build/packages)"
bash scripts/package.sh
package_args=(build/packages --console build/linux/console/zentorik --windows build/win32 build/win64)
python3 tests/packages/check_packages.py "${package_args[@]}"
python3 tests/packages/check_packages_test.py "${package_args[@]}"

section "Linux under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/test-sanitize.sh
section_end
