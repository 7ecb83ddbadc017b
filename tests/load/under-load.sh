#!/usr/bin/env bash
# Runs a command on a busy machine: twice as many spinning processes as this
# script may use CPUs, none of them pinned, for as long as the command runs
# and never longer than the limit; then stops them and exits with the
# command's own status. The load a user's machine has when other work runs,
# and the one that shares the CPU of a pinned measurement.
#   under-load.sh [--limit SECONDS] [--spinners N] COMMAND [ARG...]
# The limit (default 1800 s) ends the spinners and the command with it.
set -euo pipefail

limit=1800
spinners=$((2 * $(nproc)))
while [ $# -gt 0 ]; do
  case $1 in
    --limit) limit=$2; shift 2 ;;
    --spinners) spinners=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "under-load: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
case "$limit$spinners" in *[!0-9]*) echo "under-load: --limit and --spinners take whole numbers" >&2; exit 2 ;; esac
[ $# -gt 0 ] || { echo "usage: under-load.sh [--limit SECONDS] [--spinners N] COMMAND [ARG...]" >&2; exit 2; }

pids=()
stop() {
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null || true
  [ ${#pids[@]} -gt 0 ] && wait "${pids[@]}" 2>/dev/null || true
  pids=()
}
trap stop EXIT
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM

for _ in $(seq "$spinners"); do
  # Each spinner ends itself at the limit, should this script be killed.
  timeout -s KILL "$limit" sh -c 'while :; do :; done' &
  pids+=($!)
done
status=0
timeout "$limit" "$@" || status=$?
stop
exit "$status"
