#!/usr/bin/env bash
# Zydis (the x86 encoder and decoder) and Zycore, its support library, for the
# 64-bit Windows build: static libraries cross-built with MinGW-w64 from
# Debian's own source packages, the same versions the Linux build takes from
# the system's libzydis-dev.
#   zydis-mingw.sh [PREFIX]    installs them into PREFIX (default
#                              build/zydis/win64): include/, lib/ and the
#                              CMake package files that find_package(zydis)
#                              reads
# The sources come through apt-get source, with an apt configuration of this
# script's own under build/zydis/apt (its own sources list, lists and cache;
# the system's sources are neither read nor changed), so apt checks them as
# it checks any package: the signed Release file of the Debian archive, the
# Sources index by its hash, each file by its hash.
#   ZENTORIK_DEBIAN_MIRROR   the archive (default http://deb.debian.org/debian)
#   ZENTORIK_DEBIAN_SUITE    its suite (default: this Debian's, else bookworm)
# When PREFIX already holds a build by this same script and compiler, nothing
# is fetched or built again.
set -euo pipefail
# PREFIX as the caller names it; the default in this source tree.
prefix=${1:-}
[ -z "$prefix" ] || [ "${prefix#/}" != "$prefix" ] || prefix=$PWD/$prefix
cd "$(dirname "$0")/.."
root=$PWD
prefix=${prefix:-$root/build/zydis/win64}
# The prefix is emptied before each build: only one this script made (its
# mark inside), or a new or empty directory, is taken.
mark=zentorik-zydis.prefix
if [ -d "$prefix" ] && [ ! -f "$prefix/$mark" ] && [ -n "$(ls -A "$prefix")" ]; then
  echo "zydis-mingw: $prefix holds files of another; name a new or empty directory" >&2
  exit 2
fi
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$root/build/zydis
triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

say() { echo "zydis-mingw: $*" >&2; }
fail() { say "$*"; exit 1; }

command -v "$triple-gcc-posix" >/dev/null || fail "$triple-gcc-posix not found (bash scripts/install-deps.sh windows installs it)"
command -v apt-get >/dev/null || fail "there is no apt-get here to fetch Debian's source packages zydis and zycore-c"
command -v dpkg-source >/dev/null || fail "dpkg-source, which apt-get source unpacks with, not found (Debian package dpkg-dev)"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || fail "$keyring not found (Debian package debian-archive-keyring)"

# What this build is made of: the recipe (this script and the toolchain
# file) and the compiler. The stamp in PREFIX holds it, with the versions
# of the sources.
recipe=$(cat "$root/scripts/zydis-mingw.sh" "$toolchain" "$root/cmake/mingw-w64.cmake" | sha256sum | cut -d' ' -f1)
compiler=$("$triple-gcc-posix" -dumpfullversion 2>/dev/null || "$triple-gcc-posix" -dumpversion)
stamp=$prefix/zentorik-zydis.stamp
if [ -f "$stamp" ] && grep -qx "recipe $recipe" "$stamp" && grep -qx "compiler $compiler" "$stamp" &&
   [ -f "$prefix/lib/libZydis.a" ] && [ -f "$prefix/lib/libZycore.a" ]; then
  exit 0
fi
start=$SECONDS

suite=${ZENTORIK_DEBIAN_SUITE:-}
if [ -z "$suite" ]; then
  suite=$( (. /etc/os-release 2>/dev/null && [ "${ID:-}" = debian ] && echo "${VERSION_CODENAME:-}") || true)
  suite=${suite:-bookworm}
fi
mirror=${ZENTORIK_DEBIAN_MIRROR:-http://deb.debian.org/debian}

# apt's own state, away from the system's: with Dir::State, Dir::Cache and
# the source lists pointed here, apt-get update and source read and write
# nothing of the system's apt but its keyring and its configuration.
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" \
         "$apt_dir/preferences.d"
echo "deb-src [signed-by=$keyring] $mirror $suite main" >"$apt_dir/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::Etc::Preferences=$apt_dir/preferences"
  -o "Dir::Etc::PreferencesParts=$apt_dir/preferences.d"
  -o "Dir::State=$apt_dir"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  # Whatever the system's apt.conf.d says: nothing unsigned or unchecked.
  -o "APT::Get::AllowUnauthenticated=false" -o "Acquire::AllowInsecureRepositories=false"
  -o "Acquire::AllowDowngradeToInsecureRepositories=false"
)
src=$work/src
rm -rf "$src"
mkdir -p "$src"
# As root apt downloads as its own user _apt: the place it writes to must be
# that user's.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chown _apt "$src" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
fi
say "fetching the source packages zydis and zycore-c of Debian $suite"
apt-get -q "${apt_options[@]}" update >"$work/apt-update.log" 2>&1 ||
  { cat "$work/apt-update.log" >&2; fail "apt-get update of $mirror $suite failed"; }
(cd "$src" && apt-get -q "${apt_options[@]}" source zycore-c zydis) >"$work/apt-source.log" 2>&1 ||
  { cat "$work/apt-source.log" >&2; fail "apt-get source zycore-c zydis failed"; }

# What came: one unpacked tree of each, of the major versions whose API the
# program is written to (Zydis 4, Zycore 1), each from its own .dsc.
version_of() {  # the Version field of a .dsc
  sed -n 's/^Version: *//p' "$1" | head -n1
}
zycore_dsc=$(ls "$src"/zycore-c_*.dsc 2>/dev/null | head -n1)
zydis_dsc=$(ls "$src"/zydis_*.dsc 2>/dev/null | head -n1)
[ -n "$zycore_dsc" ] && [ -n "$zydis_dsc" ] || fail "apt-get source left no .dsc of zycore-c or zydis in $src"
zycore_version=$(version_of "$zycore_dsc")
zydis_version=$(version_of "$zydis_dsc")
zycore_tree=$src/zycore-c-${zycore_version%%-*}
zydis_tree=$src/zydis-${zydis_version%%-*}
grep -qx 'Source: zycore-c' "$zycore_dsc" && grep -qx 'Source: zydis' "$zydis_dsc" ||
  fail "the .dsc files name other source packages"
case "$zycore_version" in 1.*) ;; *) fail "zycore-c $zycore_version: the program is written for Zycore 1" ;; esac
case "$zydis_version" in 4.*) ;; *) fail "zydis $zydis_version: the program is written for Zydis 4" ;; esac
[ -f "$zycore_tree/CMakeLists.txt" ] && [ -f "$zydis_tree/CMakeLists.txt" ] ||
  fail "no unpacked sources in $zycore_tree and $zydis_tree"

# Static libraries only, no tools, examples or documentation. Zycore is
# built inside Zydis's build from the zycore-c tree (where Zydis's own source
# keeps an empty place for it): so Zydis's CMake package names Zycore's
# (Zycore::Zycore, with its headers and static-build definition) instead of
# a bare -lZycore that only a system directory would resolve.
rm -rf "$prefix" "$work/build-zydis"
mkdir -p "$prefix"
echo "made by scripts/zydis-mingw.sh, emptied by its next build" >"$prefix/$mark"
say "building Zycore $zycore_version and Zydis $zydis_version for $triple"
{
  cmake -S "$zydis_tree" -B "$work/build-zydis" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DZYAN_SYSTEM_ZYCORE=OFF -DZYAN_ZYCORE_PATH="$zycore_tree" \
    -DZYCORE_BUILD_SHARED_LIB=OFF -DZYCORE_BUILD_TESTS=OFF -DZYCORE_BUILD_EXAMPLES=OFF \
    -DZYDIS_BUILD_SHARED_LIB=OFF -DZYDIS_BUILD_TOOLS=OFF -DZYDIS_BUILD_EXAMPLES=OFF \
    -DZYDIS_BUILD_MAN=OFF -DZYDIS_BUILD_DOXYGEN=OFF &&
  cmake --build "$work/build-zydis" -j"$jobs" &&
  cmake --install "$work/build-zydis" &&
  cmake --install "$work/build-zydis/zycore"  # a subdirectory outside "all", not in the install above
} >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; fail "the build failed (all of it in $work/build.log)"; }
[ -f "$prefix/lib/libZydis.a" ] && [ -f "$prefix/lib/libZycore.a" ] &&
  [ -f "$prefix/lib/cmake/zydis/zydis-config.cmake" ] || fail "the install left no libZydis.a, libZycore.a or zydis-config.cmake in $prefix"

printf '%s\n' "recipe $recipe" "compiler $compiler" "zycore-c $zycore_version" "zydis $zydis_version" \
  "from $mirror $suite" >"$stamp"
say "Zycore $zycore_version and Zydis $zydis_version in $prefix ($((SECONDS - start)) s)"
