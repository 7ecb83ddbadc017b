#!/usr/bin/env bash
# Measures how far this machine's readings can be trusted:
#   bash bench/accuracy.sh [K]
# builds the console program, runs each of its six measurements K times
# (default 20, interleaved), sets every value against references measured in
# the same run, and prints a Markdown table. The raw readings (CSV) and a
# chart (PNG) are left in build/bench/accuracy/.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
case $runs in
  '' | *[!0-9]*) echo "usage: bash bench/accuracy.sh [K], K a count of runs (default 20)" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh linux
if ! command -v gnuplot >/dev/null; then
  echo "accuracy: installing gnuplot-nox for the chart" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive \
         $sudo apt-get install -y -q --no-install-recommends gnuplot-nox; } >&2; then
    echo "accuracy: cannot install gnuplot-nox" >&2
    exit 1
  fi
fi

build=build/bench
out=$build/accuracy
cmake -S . -B "$build" -DZENTORIK_TESTS=OFF >/dev/null
cmake --build "$build" --target zentorik zentorik_accuracy -j"$(nproc)" >/dev/null
mkdir -p "$out"
"$build/bench/zentorik_accuracy" "$build/console/zentorik" "$runs" "$out"
gnuplot -c "$out/chart.gp" "$out/chart.png"
echo "accuracy: table in $out/table.md, readings in $out/readings.csv, chart in $out/chart.png" >&2
