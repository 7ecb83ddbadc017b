#!/usr/bin/env bash
# How far zentorik time's figures lie from a reference measured in the same run:
#   bash bench/time-accuracy.sh [K [CPU]]
# builds zentorik_time_reference (bench/time_reference.cpp) for Linux and,
# where MinGW-w64 and Wine's 64-bit loader are here, for 64-bit Windows, and
# runs each pinned to CPU (default: the last this shell may run on) for K
# interleaved rounds (default 21): in each, zentorik time's own entry point
# times imul, popcnt, a load, vaddps ymm and div ecx, and hand-written
# compiled-in loops time the same five, each between two chains of
# dependent ADDs. Prints a Markdown table for each build: the medians over
# the rounds, the error, and whether it is within 2 %. It measures, it does
# not judge: it fails only where a build or a run fails. The tables and
# every round's figures (CSV) are left in build/bench/time-accuracy/.
#   ZENTORIK_JOBS   parallel build jobs (default: the number of CPUs)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-21}
case $runs in
  '' | *[!0-9]*) echo "usage: bash bench/time-accuracy.sh [K [CPU]], K a count of rounds (default 21)" >&2; exit 2 ;;
esac
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
cpu=${2:-${allowed##*[,-]}}
case $cpu in
  '' | *[!0-9]*) echo "time-accuracy: CPU '$cpu' is not a CPU number" >&2; exit 2 ;;
esac
jobs=${ZENTORIK_JOBS:-$(nproc)}

bash scripts/install-deps.sh run
out=build/bench/time-accuracy
mkdir -p "$out"

# What else the machine is doing, before and after each run: the load
# averages and the processes running or ready to run.
machine() {
  local load
  read -r -a load </proc/loadavg
  echo "load averages ${load[0]} ${load[1]} ${load[2]}, ${load[3]%/*} running or ready (this one among them)"
}

echo "time-accuracy: building the reference for Linux" >&2
cmake -S . -B build/bench -DZENTORIK_TESTS=OFF >/dev/null
cmake --build build/bench --target zentorik_time_reference -j"$jobs" >/dev/null
echo "== Linux, CPU $cpu; before: $(machine)"
echo
taskset -c "$cpu" build/bench/bench/zentorik_time_reference "$runs" "$out/linux.csv" | tee "$out/linux.md"
echo
echo "After: $(machine)"

source scripts/wine-session.sh
wine_probe
if ! command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || [ -n "$wine_cannot" ]; then
  echo
  echo "== Windows: skipped (${wine_cannot:-no MinGW-w64 compiler}; bash scripts/install-deps.sh windows installs them)"
  exit 0
fi
echo "time-accuracy: building the reference for 64-bit Windows" >&2
bash scripts/zydis-mingw.sh build/zydis/win64 >&2
cmake -S . -B build/bench-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DZENTORIK_TESTS=OFF >/dev/null
cmake --build build/bench-win64 --target zentorik_time_reference -j"$jobs" >/dev/null
trap wine_session_stop EXIT
wine_prefix_init "$PWD/build/wine" "$wine64_loader"
echo
echo "== Windows (64-bit build, Wine's 64-bit loader), CPU $cpu; before: $(machine)"
echo
# The CSV's path is relative: Wine starts the program in this directory.
taskset -c "$cpu" "$wine64_loader" build/bench-win64/bench/zentorik_time_reference.exe "$runs" "$out/wine64.csv" \
  | tr -d '\r' | tee "$out/wine64.md"
echo
echo "After: $(machine)"
echo "time-accuracy: tables in $out/linux.md and $out/wine64.md, every round in $out/*.csv" >&2
