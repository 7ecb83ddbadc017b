#!/usr/bin/env bash
# From a fresh clone to the Linux packages, the way docs/install.md gives it,
# without any Windows build: scripts/run.sh builds the program and says
# where it is, on its first build only; scripts/package.sh makes the .deb and
# the .tar.gz of that Linux-only tree and ends with their checksums; then the
# package check, and the same check against packages spoilt on purpose. The
# clone is of what is committed. Prints how long the path took.
# Usage: linux_packages_test.sh REPOSITORY
set -u
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

# The build beside the other tests: at most six jobs.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(($(nproc) < 6 ? $(nproc) : 6))}
start=$(date +%s%N)
git clone -q "$repo" "$work/zentorik" || { echo "FAIL: cannot clone $repo"; exit 1; }
cd "$work/zentorik"
program=$PWD/build/run/console/zentorik

# The first build: the version on standard output, and the one line of where
# the program is on standard error.
out=$(bash scripts/run.sh --version 2>"$work/err")
status=$?
err=$(<"$work/err")
[ $status -eq 0 ] || fail "run.sh --version: status $status: $err"
[[ $out == "zentorik "* ]] || fail "run.sh --version printed '$out', not the version: arguments not passed through"
[ "$err" = "run: built $program" ] || fail "first build said '$err', not 'run: built $program'"
[ -x "$program" ] || fail "$program is not there"

# Built already: the program alone speaks (of the identifier bound to
# nothing, and of nothing else).
out=$(bash scripts/run.sh --lang en --repeat=1 40003 2>"$work/err")
status=$?
[ $status -eq 0 ] && [ -z "$out" ] || fail "run.sh --repeat=1 40003: status $status, printed '$out'"
[ "$(<"$work/err")" = "zentorik: no command has the identifier 40003; it runs nothing" ] ||
  fail "a second build said: $(<"$work/err")"

# The Linux packages of that tree alone.
bash scripts/package.sh build/run >"$work/out" 2>"$work/err"
status=$?
end=$(date +%s%N)
[ $status -eq 0 ] || fail "package.sh build/run: status $status: $(<"$work/err")"
made=$(cd build/packages && ls | sort | tr '\n' ' ')
want="SHA256SUMS zentorik-1.0.0-linux-x86_64.tar.gz zentorik_1.0.0_$(dpkg --print-architecture).deb "
version=$("$program" --version)
want=${want//1.0.0/${version#zentorik }}
[ "$made" = "$want" ] || fail "build/packages holds '$made', not '$want'"
(cd build/packages && sha256sum -c --strict --quiet SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails"
# It ends with the checksums, every line of SHA256SUMS.
sums=$(<build/packages/SHA256SUMS)
[ -n "$sums" ] && [ "$(tail -n "$(wc -l <build/packages/SHA256SUMS)" "$work/out")" = "$sums" ] ||
  fail "package.sh did not end with SHA256SUMS: $(<"$work/out")"

# The clone's own check, which holds the packages against the clone's files.
here=tests/packages
python3 "$here/check_packages.py" build/packages --console "$program" || fail "the package check"
python3 "$here/check_packages_test.py" build/packages --console "$program" >"$work/spoilt" 2>&1 ||
  fail "the package check against spoilt packages: $(<"$work/spoilt")"

ms=$(((end - start) / 1000000))
printf 'from clone to packages: %d.%03d s\n' $((ms / 1000)) $((ms % 1000))
echo "$failed failed"
[ $failed -eq 0 ]
