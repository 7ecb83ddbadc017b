#!/usr/bin/env bash
# Makes sure what a build needs is on this machine.
#   install-deps.sh run      the console program: CMake, make, a C++
#                            compiler, gzip (for its manual page), and on
#                            x86-64 Zydis (libzydis-dev)
#   install-deps.sh package  also what makes the .deb: dpkg-deb and
#                            dpkg-shlibdeps
#   install-deps.sh linux    also the tests: GoogleTest (as CMake's
#                            find_package finds it), python3, Debian's
#                            python3-jsonschema and python3-prometheus-client,
#                            node_exporter for the fleet's end-to-end test,
#                            cpuid, the identity tests' own CPUID reading,
#                            and the locales ru_RU.UTF-8 and de_DE.UTF-8
#   install-deps.sh windows  also MinGW-w64, Wine, Xvfb and the rest of the
#                            Windows builds and their tests, and the keys
#                            that check the Zydis sources the 64-bit build
#                            is cross-built with
# Each tool is looked for itself, on any system. Only when something is
# missing, and apt-get is there to install it, are the Debian packages that
# hold it installed (as root or through sudo). Otherwise the missing tools
# are named and the script stops with status 1.
set -euo pipefail
mode=${1:-linux}
case "$mode" in
  run | package | linux | windows) ;;
  *) echo "install-deps: unknown build '$mode'; one of run, package, linux, windows" >&2; exit 2 ;;
esac

has() { command -v "$1" >/dev/null 2>&1; }

cxx_found() {
  if [ -n "${CXX:-}" ]; then has "${CXX%% *}"; else has c++ || has g++ || has clang++; fi
}

# GoogleTest as the build will look for it: CMake's find_package, in a
# throw-away project.
gtest_found() {
  has cmake && cxx_found || return 1
  local dir found=1
  dir=$(mktemp -d)
  printf '%s\n' 'cmake_minimum_required(VERSION 3.16)' 'project(probe LANGUAGES CXX)' \
    'find_package(GTest REQUIRED)' >"$dir/CMakeLists.txt"
  if cmake -S "$dir" -B "$dir/build" >/dev/null 2>&1; then found=0; fi
  rm -rf "$dir"
  return $found
}

# A module of Debian's own Python: the tests that need one run it with
# /usr/bin/python3, which sees Debian's python3-* packages (the python3 on
# PATH may be another interpreter that does not).
debian_python_has() {
  [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import $1" >/dev/null 2>&1
}

# What is needed: what it is # how to tell it is there # the Debian package.
needs=(
  "cmake#has cmake#cmake"
  "make#has make#make"
  "a C++ compiler (c++, g++ or clang++)#cxx_found#g++"
  "gzip#has gzip#gzip"
)
# Zydis, which encodes and decodes the instructions `zentorik time` is given.
if [ "$(uname -m)" = x86_64 ]; then
  needs+=("Zydis, found by CMake's find_package(zydis)#[ -f /usr/include/Zydis/Zydis.h ]#libzydis-dev")
fi
if [ "$mode" != run ]; then
  needs+=("dpkg-deb and dpkg-shlibdeps, for the .deb package#has dpkg-deb && has dpkg-shlibdeps#dpkg-dev")
fi
if [ "$mode" = linux ] || [ "$mode" = windows ]; then
  needs+=(
    "GoogleTest, found by CMake's find_package(GTest)#gtest_found#libgtest-dev"
    "python3#has python3#python3"
    "jsonschema for /usr/bin/python3, for the records' schema test#debian_python_has jsonschema#python3-jsonschema"
    "prometheus_client for /usr/bin/python3, for the exposition test#debian_python_has prometheus_client#python3-prometheus-client"
    "msgfmt and xgettext, for the message catalogs' test#has msgfmt && has xgettext#gettext"
    "node_exporter, for the textfile collector's end-to-end test#[ -x /usr/bin/prometheus-node-exporter ]#prometheus-node-exporter"
    "cpuid, a reading of CPUID of its own for the identity tests#has cpuid#cpuid"
    "locale, for the locales the tests run under#has locale#locales"
  )
fi
if [ "$mode" = windows ]; then
  needs+=(
    "i686-w64-mingw32-g++-posix#has i686-w64-mingw32-g++-posix#g++-mingw-w64-i686-posix"
    "x86_64-w64-mingw32-g++-posix#has x86_64-w64-mingw32-g++-posix#g++-mingw-w64-x86-64-posix"
    "i686-w64-mingw32-windres and -objdump#has i686-w64-mingw32-windres && has i686-w64-mingw32-objdump#binutils-mingw-w64-i686"
    "x86_64-w64-mingw32-windres and -objdump#has x86_64-w64-mingw32-windres && has x86_64-w64-mingw32-objdump#binutils-mingw-w64-x86-64"
    "the GoogleTest sources in /usr/src/googletest#[ -f /usr/src/googletest/CMakeLists.txt ]#googletest"
    "wine#has wine && has wineboot && has wineserver#wine"
    "64-bit Wine#has wine64 || [ -x /usr/lib/wine/wine64 ]#wine64"
    "32-bit Wine#[ -x /usr/lib/wine/wine ]#wine32:i386"
    "Xvfb#has Xvfb#xvfb"
    "xdotool#has xdotool#xdotool"
    "import (ImageMagick)#has import#imagemagick"
    "xwininfo#has xwininfo#x11-utils"
  )
  # For the 64-bit build's Zydis, fetched by apt-get source and checked
  # against the archive's signed Release file (scripts/zydis-mingw.sh);
  # dpkg-source, which unpacks it, comes with dpkg-dev above.
  needs+=(
    "the Debian archive's signing keys#[ -f /usr/share/keyrings/debian-archive-keyring.gpg ]#debian-archive-keyring"
  )
fi

check() {
  missing=() packages=()
  local need what test package
  for need in "${needs[@]}"; do
    IFS='#' read -r what test package <<<"$need"
    eval "$test" || { missing+=("$what"); packages+=("$package"); }
  done
}

stop() {
  echo "install-deps: missing: $(IFS=';'; echo "${missing[*]}" | sed 's/;/; /g')" >&2
  echo "install-deps: $1; install them (Debian packages: ${packages[*]}) and run again" >&2
  exit 1
}

# The package system's locks: apt-get takes them (and so does dpkg), and
# another apt-get or dpkg holding one makes ours fail at once. Two clones set
# up side by side, or the system's own unattended upgrades, hold them for a
# while; ZENTORIK_PACKAGE_LOCKS names other files to wait for, and
# ZENTORIK_PACKAGE_LOCK_WAIT how many seconds to wait at most.
package_locks=${ZENTORIK_PACKAGE_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}
package_lock_wait=${ZENTORIK_PACKAGE_LOCK_WAIT:-600}

# The process that holds a lock on FILE, from the kernel's table of locks
# (flock and fcntl locks both: apt takes the one, other tools the other), or
# nothing when none does.
lock_holder() {
  [ -f "$1" ] && [ -r /proc/locks ] || return 0
  local id
  id=$(stat -L -c '%Hd %Ld %i' "$1" 2>/dev/null) || return 0
  # shellcheck disable=SC2086
  id=$(printf '%02x:%02x:%s' $id)
  # id: kind ADVISORY|MANDATORY mode pid major:minor:inode start end; a lock
  # that waits for another is marked "->" and is no one's yet.
  awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks
}

wait_for_package_locks() {
  local lock pid said="" start=$SECONDS
  for lock in $package_locks; do
    while pid=$(lock_holder "$lock") && [ -n "$pid" ]; do
      if [ -z "$said" ]; then
        echo "install-deps: waiting (at most $package_lock_wait s) for the package lock $lock, held by process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo gone))" >&2
        said=1
      fi
      if [ $((SECONDS - start)) -ge "$package_lock_wait" ]; then
        echo "install-deps: $lock still held after $package_lock_wait s; going on" >&2
        return 0
      fi
      sleep 1
    done
  done
  [ -z "$said" ] || echo "install-deps: the package locks are free after $((SECONDS - start)) s" >&2
}

check
if [ ${#missing[@]} -gt 0 ]; then
  has apt-get || stop "there is no apt-get here to install them"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    has sudo || stop "not root, and there is no sudo"
    sudo="sudo"
  fi
  wait_for_package_locks
  echo "install-deps: installing ${packages[*]}" >&2
  for p in "${packages[@]}"; do
    case "$p" in *:i386) $sudo dpkg --add-architecture i386 ;; esac
  done
  # And should another take a lock between that wait and apt-get, apt-get
  # waits for it itself.
  lock_timeout=(-o "DPkg::Lock::Timeout=$package_lock_wait")
  if ! { $sudo apt-get "${lock_timeout[@]}" update -q && DEBIAN_FRONTEND=noninteractive \
         $sudo apt-get "${lock_timeout[@]}" install -y -q --no-install-recommends "${packages[@]}"; } >&2; then
    stop "apt-get could not install them"
  fi
  check
  [ ${#missing[@]} -eq 0 ] || stop "still missing after apt-get"
fi

# The locales the tests run under. The console's machine formats are held
# to the same numbers under de_DE.UTF-8 and ru_RU.UTF-8, whose decimal comma
# and grouped thousands a program following the locale would write. Wine
# takes its ANSI code page from the locale: under ru_RU.UTF-8 it is
# Windows-1251, the code page of the results list; under ja_JP.UTF-8 it is
# 932, the double-byte one of the UI tests' other round.
locales=()
case "$mode" in
  linux) locales=(ru_RU de_DE) ;;
  windows) locales=(ru_RU de_DE ja_JP) ;;
esac
for loc in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "$loc\.utf-\?8"; then
    echo "install-deps: generating the locale $loc.UTF-8" >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if ! { has locale-gen && [ -f /etc/locale.gen ] &&
           $sudo sed -i "s/^# *\($loc\.UTF-8 UTF-8\)\$/\1/" /etc/locale.gen &&
           { grep -q "^$loc\.UTF-8 UTF-8" /etc/locale.gen ||
             echo "$loc.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null; } &&
           $sudo locale-gen >&2; }; then
      echo "install-deps: cannot generate the locale $loc.UTF-8; generate it and run again" >&2
      exit 1
    fi
  fi
done
