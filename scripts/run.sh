#!/usr/bin/env bash
# Builds the console program and runs its main job: every measurement, in
# menu order, printed as UTF-8. Its arguments go to zentorik as they are
# (bash scripts/run.sh --repeat 3 frequency). On the first build it says
# where the program is, on standard error, so that it can be run from there
# or put on PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
program=build/run/console/zentorik
first=1
[ -x "$program" ] && first=0
cmake -S . -B build/run -DZENTORIK_TESTS=OFF >/dev/null
cmake --build build/run --target zentorik --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
[ $first -eq 0 ] || echo "run: built $PWD/$program" >&2
exec "$program" "$@"
