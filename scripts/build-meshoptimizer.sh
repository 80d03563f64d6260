#!/usr/bin/env bash
# Builds meshoptimizer, static, from Debian's own source package for the
# 32-bit builds, once per version, into a cache folder beside Assimp's:
#   scripts/build-meshoptimizer.sh win32       (mingw-w64 i686)
#   scripts/build-meshoptimizer.sh linux-x86   (gcc -m32)
# Prints the folder on standard output (the log goes to standard error); the
# preset links from it (KESTROVE_MESHOPTIMIZER_DIR).  A second run finds the
# folder built and reuses it.
#
# Debian's own i386 library computes in the x87's wider registers, and the
# vertex cache order compares floating-point scores, so a near tie can go
# the other way than on x86-64 and change the file's bytes: both builds here
# use SSE2 arithmetic, as x86-64 does.
#   KESTROVE_MESHOPTIMIZER_DIR  where to install (default below)
#   KESTROVE_BUILD_JOBS         parallel compile jobs (default: every core)
# Needs what scripts/install-deps.sh installs, Debian's source entries included.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage="usage: scripts/build-meshoptimizer.sh win32|linux-x86"
target=${1:?$usage}
version=0.18
case $target in
  win32)
    triple=i686-w64-mingw32
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake")
    flags="-msse2 -mfpmath=sse -ffp-contract=off"
    ;;
  linux-x86)
    triple=i686-linux-gnu
    toolchain=()
    flags="-m32 -msse2 -mfpmath=sse -ffp-contract=off"
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
prefix=${KESTROVE_MESHOPTIMIZER_DIR:-/var/cache/kestrove/meshoptimizer-$version-$triple}
stamp=$prefix/kestrove-built
jobs=${KESTROVE_BUILD_JOBS:-$(nproc)}

log() { echo "build-meshoptimizer: $*" >&2; }

if [[ -f $stamp ]]; then
  log "reusing meshoptimizer $version for $target in $prefix ($(cat "$stamp"))"
  echo "$prefix"
  exit 0
fi

mkdir -p "$(dirname "$prefix")"
work=$(mktemp -d "$prefix.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
# apt fetches as the unprivileged _apt user where it can write the folder.
chmod 755 "$work"
mkdir "$work/download"
chown _apt "$work/download" 2>/dev/null || true

log "fetching Debian's source of meshoptimizer"
if ! (cd "$work/download" && apt-get source --download-only meshoptimizer >"$work/fetch.log" 2>&1); then
  tail -n 20 "$work/fetch.log" >&2
  log "could not fetch the source of meshoptimizer; are Debian's deb-src entries in place" \
    "(scripts/install-deps.sh)?"
  exit 1
fi
dsc=$(ls "$work"/download/meshoptimizer_*.dsc)
debian_version=$(sed -n 's/^Version: //p' "$dsc")
got=$(echo "$debian_version" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//' -e 's/[~+].*$//')
if [[ $got != "$version" ]]; then
  log "Debian's meshoptimizer source is $got, not $version; change version= in this script" \
    "(and KESTROVE_MESHOPTIMIZER_DIR in CMakePresets.json) after checking the build with it"
  exit 1
fi
log "meshoptimizer $debian_version"
# Debian's patches (a library version, debug code out of gltfpack and the
# simplifier, no gltfpack in the CMake package) are applied as Debian builds it.
dpkg-source --no-check -x "$dsc" "$work/meshoptimizer" >/dev/null

log "configuring and building with $jobs jobs"
cmake -G Ninja -S "$work/meshoptimizer" -B "$work/build" "${toolchain[@]}" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
  -DCMAKE_INSTALL_LIBDIR=lib \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DMESHOPT_BUILD_SHARED_LIBS=OFF \
  -DMESHOPT_BUILD_GLTFPACK=OFF \
  -DMESHOPT_BUILD_DEMO=OFF >"$work/configure.log" 2>&1 || {
  tail -n 40 "$work/configure.log" >&2
  exit 1
}
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  exit 1
}
rm -rf "$prefix.partial"
cmake --install "$work/build" >/dev/null
echo "meshoptimizer $debian_version for $target ($flags), built $(date -u +%Y-%m-%dT%H:%MZ)" \
  >"$prefix.partial/kestrove-built"
# In place at once, so an interrupted build never passes for a finished one.
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
log "installed meshoptimizer $version for $target in $prefix"
echo "$prefix"
