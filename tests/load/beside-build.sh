#!/usr/bin/env bash
# Runs a command beside a parallel build of this project: a build of the
# Linux tree from scratch with as many jobs as this script may use CPUs, none
# of them pinned, started again each time it ends, for as long as the command
# runs and never longer than the limit; then stops the build and exits with
# the command's own status. The load of a developer's machine: compilers
# starting and ending on every CPU, which moves the core's clock and shares
# the cores of the CPU a pinned measurement runs on.
#   beside-build.sh [--limit SECONDS] [--tree DIR] COMMAND [ARG...]
# DIR (default build/load-build) is the build's own tree, removed before each
# build and at the end; the limit (default 1800 s) ends the command with it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

limit=1800
tree="$source_dir/build/load-build"
while [ $# -gt 0 ]; do
  case $1 in
    --limit) limit=$2; shift 2 ;;
    --tree) tree=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "beside-build: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
case "$limit" in '' | *[!0-9]*) echo "beside-build: --limit takes a whole number" >&2; exit 2 ;; esac
[ $# -gt 0 ] || { echo "usage: beside-build.sh [--limit SECONDS] [--tree DIR] COMMAND [ARG...]" >&2; exit 2; }
case "$tree" in /*) ;; *) tree="$PWD/$tree" ;; esac

builder=""
stop() {
  if [ -n "$builder" ]; then
    # The builder's whole process group: make and every compiler under it.
    # Its subshell ends first; a compiler killed in the middle of writing
    # may outlive it by a moment, and the tree is only removed once the
    # whole group is gone (a compiler still writing into it would leave
    # "Directory not empty" behind).
    kill -- "-$builder" 2>/dev/null || true
    wait "$builder" 2>/dev/null || true
    local waited=0
    while kill -0 -- "-$builder" 2>/dev/null && [ $waited -lt 100 ]; do
      kill -KILL -- "-$builder" 2>/dev/null || true
      sleep 0.1
      waited=$((waited + 1))
    done
    builder=""
  fi
  rm -rf "$tree"
}
trap stop EXIT
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM

# The build in a process group of its own, so that stopping it stops every
# compiler it started; each round from an empty tree, so that it compiles.
set -m
(
  deadline=$((SECONDS + limit))
  while [ $SECONDS -lt $deadline ]; do
    rm -rf "$tree"
    cmake -S "$source_dir" -B "$tree" -DZENTORIK_TESTS=ON >/dev/null 2>&1 || sleep 1
    # --foreground keeps timeout, and the build under it, in this group:
    # without it timeout makes a group of its own, which stopping this one
    # would leave running.
    timeout --foreground $((deadline - SECONDS + 1)) cmake --build "$tree" -j"$(nproc)" >/dev/null 2>&1 || true
  done
) &
builder=$!
set +m
# The build's first compilers are under way before the command starts.
sleep 3
status=0
timeout "$limit" "$@" || status=$?
stop
exit "$status"
