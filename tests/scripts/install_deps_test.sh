#!/usr/bin/env bash
# install-deps.sh on a machine without the Debian tools: a PATH that holds
# every program of this one except dpkg, dpkg-query and apt-get (and, in some
# cases, the tools the build needs). What is there must be found as it is;
# what is not must be named, with status 1, and nothing installed.
# Usage: install_deps_test.sh SCRIPT
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Links to this machine's programs, the first of each name on PATH.
mkdir "$work/all"
for d in ${PATH//:/ }; do
  for f in "$d"/*; do
    [ -x "$f" ] && [ ! -e "$work/all/${f##*/}" ] && ln -s "$f" "$work/all/${f##*/}"
  done
done

# A PATH of those links, without dpkg and apt-get and the programs named.
path_without() {
  local dir="$work/bin-$RANDOM" f
  cp -RP "$work/all" "$dir"
  for f in dpkg dpkg-query apt-get apt "$@"; do rm -f "$dir/$f"; done
  echo "$dir"
}

failed=0
# label | build | programs taken away | status | text standard error must hold
while IFS='|' read -r label build removed status says; do
  dir=$(path_without $removed)
  err=$(env -i HOME="$HOME" PATH="$dir" bash "$script" "$build" 2>&1 >/dev/null)
  got=$?
  if [ "$got" -ne "$status" ] || [[ $err != *"$says"* ]] || [[ $err == *installing* ]]; then
    echo "$label: status $got, said: $err"
    failed=$((failed + 1))
  else
    echo "$label: ok"
  fi
done <<'CASES'
the console program's tools are there|run||0|
the tests' tools are there|linux||0|
no cmake|run|cmake|1|missing: cmake
no compiler|linux|c++ g++ clang++|1|missing: a C++ compiler
no python3 for the tests|linux|python3|1|missing: python3
no python3 for the console program|run|python3|0|
no gzip for the manual page|run|gzip|1|missing: gzip
the packaging tools are there|package||0|
no dpkg-shlibdeps for the .deb|package|dpkg-shlibdeps|1|missing: dpkg-deb and dpkg-shlibdeps
no dpkg-shlibdeps to run the program|run|dpkg-shlibdeps|0|
no python3 for the packages|package|python3|0|
CASES
echo "$failed failed"
[ "$failed" -eq 0 ]
