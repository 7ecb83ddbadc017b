#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh linux

echo "== Linux x86-64 build and tests"
cmake -S . -B build/linux >/dev/null
cmake --build build/linux -j"$jobs"
ctest --test-dir build/linux --output-on-failure

# (Windows builds under Wine: added below by the Windows work.)

# (Sanitizer build: added below by the robustness work.)
