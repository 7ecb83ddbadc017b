#!/usr/bin/env bash
# install-deps.sh when another process holds the package lock: it must wait,
# say once what it waits for and who holds it, and go on when the lock is
# free, or after its time to wait is up. The lock is a file of the test's own,
# held by flock; apt-get and sudo are stand-ins that record what they were
# asked and whether the lock was free then, and "install" the one tool taken
# away (gzip). Nothing of the real package system is touched.
# Usage: install_deps_lock_test.sh SCRIPT
set -u
script=$1
work=$(mktemp -d)
holder=""
trap '[ -z "$holder" ] || release; rm -rf "$work"' EXIT
lock="$work/lock"
: >"$lock"
gzip=$(command -v gzip)

# This machine's programs, the first of each name on PATH, without the
# package tools and gzip; the stand-ins beside them.
make_bin() {
  local bin="$work/bin" d f
  rm -rf "$bin"
  mkdir "$bin"
  for d in ${PATH//:/ }; do
    for f in "$d"/*; do
      [ -x "$f" ] && [ ! -e "$bin/${f##*/}" ] && ln -s "$f" "$bin/${f##*/}"
    done
  done
  rm -f "$bin"/{dpkg,dpkg-query,apt-get,apt,sudo,gzip}
  cat >"$bin/apt-get" <<EOF
#!/bin/sh
if flock -n "$lock" true; then state=free; else state=held; fi
echo "apt-get \$* (lock \$state)" >>"$work/apt.log"
case " \$* " in *" install "*) ln -s "$gzip" "$bin/gzip" ;; esac
EOF
  printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
  chmod +x "$bin/apt-get" "$bin/sudo"
  echo "$bin"
}

# Holds the lock for SECONDS in the background, from when it returns: flock
# holds it (and is named as its holder) while its sleep runs, which holds
# nothing (-o).
hold() {
  flock -o "$lock" sleep "$1" &
  holder=$!
  while flock -n "$lock" true; do sleep 0.05; done
}
release() {
  kill $(cat "/proc/$holder/task/$holder/children" 2>/dev/null) "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  holder=""
}

failed=0
fail() { echo "$label: $*"; failed=$((failed + 1)); }

# label | seconds the lock is held (none: not held) | seconds to wait at most
while IFS='|' read -r label held wait; do
  before=$failed
  bin=$(make_bin)
  rm -f "$work/apt.log"
  [ "$held" = none ] || hold "$held"
  err=$(env -i HOME="$HOME" PATH="$bin" ZENTORIK_PACKAGE_LOCKS="$lock" ZENTORIK_PACKAGE_LOCK_WAIT="$wait" \
        bash "$script" run 2>&1 >/dev/null)
  status=$?
  apt=$(cat "$work/apt.log" 2>/dev/null)
  waits=$(grep -c 'waiting' <<<"$err")
  [ "$status" -eq 0 ] || fail "status $status, said: $err"
  [[ $apt == *"update"*"install"*"gzip"* ]] || fail "apt-get was not asked to install gzip: $apt"
  [[ $apt == *"DPkg::Lock::Timeout=$wait "* ]] || fail "apt-get was not told to wait for the lock itself: $apt"
  case $held in
    none)
      [ "$waits" -eq 0 ] || fail "waited for a lock no one holds: $err"
      [[ $apt != *"lock held"* ]] || fail "the lock was held: $apt" ;;
    *)
      [ "$waits" -eq 1 ] || fail "said $waits times that it waits: $err"
      [[ $err == *"waiting (at most $wait s) for the package lock $lock, held by process $holder (flock)"* ]] ||
        fail "did not say what it waits for and who holds it: $err"
      if [ "$held" -lt "$wait" ]; then
        [[ $apt != *"lock held"* ]] || fail "apt-get ran before the lock was free: $apt"
        [[ $err == *"the package locks are free after"* ]] || fail "did not say the lock is free: $err"
      else
        [[ $err == *"$lock still held after $wait s; going on"* ]] || fail "did not say it goes on: $err"
      fi
      release ;;
  esac
  [ "$failed" -gt "$before" ] || echo "$label: ok"
done <<'CASES'
no one holds the lock|none|600
the lock is freed while it waits|2|600
the lock is held longer than it waits|300|1
CASES
echo "$failed failed"
[ "$failed" -eq 0 ]
