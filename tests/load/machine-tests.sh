#!/usr/bin/env bash
# Runs one build's machine tests pinned to one CPU, quiet, under load
# (tests/load/under-load.sh: spinners sharing the CPU) or beside a parallel
# build of the project (tests/load/beside-build.sh: the core's clock moving
# as compilers start and end on every CPU), and says how often its pairs were
# timed again.
#   machine-tests.sh [--load | --beside-build] [--as USER] [--repeat N] [--cpu N] BUILD-TREE
# BUILD-TREE is build/linux, build/win32 or build/win64; a Windows build's
# tests run under Wine (WINEPREFIX as the caller set it, else the one
# scripts/test.sh makes, build/wine). --as runs them as an unprivileged
# user, who gets no priority raise; --cpu pins them to that CPU instead of
# the last one this may use.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

load=0 build=0 user="" repeat=1 cpu=""
while [ $# -gt 0 ]; do
  case $1 in
    --load) load=1; shift ;;
    --beside-build) build=1; shift ;;
    --as) user=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    -*) echo "machine-tests: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { echo "usage: machine-tests.sh [--load | --beside-build] [--as USER] [--repeat N] [--cpu N] BUILD-TREE" >&2; exit 2; }
[ "$load$build" != 11 ] || { echo "machine-tests: --load and --beside-build are two rounds; give one" >&2; exit 2; }
tree=$(cd "$1" && pwd)

# The last CPU this may use: the tests share it with the load, as a
# measurement pinned by the console shares its CPU with whatever else runs.
[ -n "$cpu" ] || cpu=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | tail -1 | sed 's/.*-//')
command=(taskset -c "$cpu")
if [ -x "$tree/tests/machine_tests.exe" ] || [ -f "$tree/tests/machine_tests.exe" ]; then
  export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$(dirname "$tree")/wine}
  # The build's own Wine loader: the 64-bit build's is wine64 itself.
  loader=$(sed -n 's/^ZENTORIK_WINE_LOADER:[A-Z]*=//p' "$tree/CMakeCache.txt" 2>/dev/null)
  command+=("${loader:-wine}" "$tree/tests/machine_tests.exe")
else
  command+=("$tree/tests/machine_tests")
fi
command+=(--gtest_repeat="$repeat" --gtest_brief=1)
if [ -n "$user" ]; then
  command=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --reset-env -- "${command[@]}")
fi
[ "$load" = 1 ] && command=(bash "$here/under-load.sh" "${command[@]}")
[ "$build" = 1 ] && command=(bash "$here/beside-build.sh" --tree "$(dirname "$tree")/load-build-$(basename "$tree")" "${command[@]}")
echo "machine-tests: $(basename "$tree") on CPU $cpu$([ "$load" = 1 ] && echo ", under load")$([ "$build" = 1 ] && echo ", beside a parallel build")$([ -n "$user" ] && echo ", as $user"), $repeat run(s)" >&2
exec "${command[@]}"
