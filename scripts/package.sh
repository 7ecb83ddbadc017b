#!/usr/bin/env bash
# Makes the release packages of the build trees given, in build/packages,
# with SHA256SUMS of what it made, and prints those checksums last:
#   zentorik_VERSION_amd64.deb, zentorik-VERSION-linux-x86_64.tar.gz  (a Linux tree)
#   zentorik-VERSION-win32.zip, zentorik-VERSION-win64.zip  (build/win32, build/win64)
#   package.sh [BUILD-TREE...]   (default: build/linux build/win32 build/win64,
#                                 the trees scripts/test.sh leaves)
# A Linux tree alone makes the Linux packages alone: after scripts/run.sh,
#   bash scripts/package.sh build/run
# Each tree is brought up to date first, so that its packages hold what its
# sources say now.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package

trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(build/linux build/win32 build/win64)
out=build/packages
rm -rf "$out"
mkdir -p "$out"
made=()
for tree in "${trees[@]}"; do
  if [ ! -f "$tree/CPackConfig.cmake" ]; then
    echo "package: $tree is not a configured build tree (cmake -S . -B $tree, or bash scripts/run.sh for build/run)" >&2
    exit 1
  fi
  cmake --build "$tree" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
  work="$out/.cpack/$(basename "$tree")"
  cpack --config "$tree/CPackConfig.cmake" -B "$work" >/dev/null
  for file in "$work"/*.deb "$work"/*.tar.gz "$work"/*.zip; do
    [ -f "$file" ] || continue
    mv -t "$out" "$file"
    made+=("${file##*/}")
  done
done
rm -rf "$out/.cpack"
[ ${#made[@]} -gt 0 ] || { echo "package: no package was made" >&2; exit 1; }
(cd "$out" && sha256sum -- "${made[@]}" >SHA256SUMS)
echo "package: in $out, SHA256SUMS:"
cat "$out/SHA256SUMS"
