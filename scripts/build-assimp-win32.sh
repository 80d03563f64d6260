#!/usr/bin/env bash
# Builds Assimp for 32-bit Windows (mingw-w64 i686, static) from Debian's own
# source package, once per version, into a cache folder outside the work tree:
#   scripts/build-assimp-win32.sh
# Prints the folder on standard output (the log goes to standard error); the
# win32 preset links from it (KESTROVE_ASSIMP_WIN32_DIR).  A second run finds
# the folder built and reuses it.
#   KESTROVE_ASSIMP_WIN32_DIR  where to install (default below)
#   KESTROVE_BUILD_JOBS        parallel compile jobs (default: every core)
# Needs what scripts/install-deps.sh installs, Debian's source entries included.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

version=5.2.5
prefix=${KESTROVE_ASSIMP_WIN32_DIR:-/var/cache/kestrove/assimp-$version-i686-w64-mingw32}
stamp=$prefix/kestrove-built
jobs=${KESTROVE_BUILD_JOBS:-$(nproc)}

log() { echo "build-assimp-win32: $*" >&2; }

if [[ -f $stamp ]]; then
  log "reusing Assimp $version for win32 in $prefix ($(cat "$stamp"))"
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

# The upstream version of a .dsc file's Version field: no epoch, no Debian
# revision, no repack suffix such as ~ds0 or .dfsg.
upstream_version() {
  sed -n 's/^Version: //p' "$1" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//' -e 's/[~+.]\(ds\|dfsg\).*$//'
}

# Fetches a source package's files into download/, the newest version that
# can be fetched: a mirror may lack the security archive's newer one.
fetch_source() {
  local package=$1 candidate
  for candidate in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -u -r -V); do
    rm -f "$work/download/${package}_"*
    if (cd "$work/download" &&
      apt-get source --download-only "$package=$candidate" >>"$work/fetch.log" 2>&1); then
      return 0
    fi
    log "could not fetch $package $candidate; trying an older version"
  done
  tail -n 20 "$work/fetch.log" >&2
  log "could not fetch the source of $package; are Debian's deb-src entries in place" \
    "(scripts/install-deps.sh)?"
  return 1
}

log "fetching Debian's source of assimp and zlib"
fetch_source assimp
fetch_source zlib
assimp_dsc=$(ls "$work"/download/assimp_*.dsc)
zlib_dsc=$(ls "$work"/download/zlib_*.dsc)
got=$(upstream_version "$assimp_dsc")
if [[ $got != "$version" ]]; then
  log "Debian's assimp source is $got, not $version; change version= in this script" \
    "(and KESTROVE_ASSIMP_WIN32_DIR in CMakePresets.json) after checking the build with it"
  exit 1
fi
debian_version=$(sed -n 's/^Version: //p' "$assimp_dsc")
zlib_version=$(sed -n 's/^Version: //p' "$zlib_dsc")
log "assimp $debian_version, zlib $zlib_version"

# Debian's patches for system utf8cpp and stb_image replace the bundled copies
# that the repacked source leaves out.  Its draco patch would require a system
# draco, which mingw lacks (draco is off below); its Python and documentation
# patches do not touch the library.
dpkg-source --no-check --skip-patches -x "$assimp_dsc" "$work/assimp" >/dev/null
for patch in use-system-utf8cpp use-system-stb_image; do
  patch -d "$work/assimp" -p1 --batch --quiet <"$work/assimp/debian/patches/$patch.patch"
done

# The repacked source leaves out contrib/unzip too: Assimp compiles it from
# zlib's own minizip when no minizip package is found.  Its list names a
# crypt.c, which minizip keeps in crypt.h alone.
dpkg-source --no-check -x "$zlib_dsc" "$work/zlib" >/dev/null
mkdir "$work/assimp/contrib/unzip"
cp "$work"/zlib/contrib/minizip/{ioapi.c,ioapi.h,unzip.c,unzip.h,crypt.h} "$work/assimp/contrib/unzip/"
: >"$work/assimp/contrib/unzip/crypt.c"

# Assimp includes "stb/stb_image.h" and <utf8.h>: Debian's header-only
# packages serve the cross build as they are, through a folder that holds
# nothing else (the whole of /usr/include would shadow mingw's headers).
mkdir "$work/include"
ln -s /usr/include/stb "$work/include/stb"
extra_includes="-I$work/include -I/usr/include/utf8cpp"

log "configuring and building with $jobs jobs"
# PKG_CONFIG_LIBDIR keeps the host's minizip from being found.
PKG_CONFIG_LIBDIR=/usr/i686-w64-mingw32/lib/pkgconfig \
  cmake -G Ninja -S "$work/assimp" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
  -DCMAKE_C_FLAGS="$extra_includes" -DCMAKE_CXX_FLAGS="$extra_includes" \
  -DBUILD_SHARED_LIBS=OFF \
  -DASSIMP_BUILD_ZLIB=OFF \
  -DASSIMP_BUILD_DRACO=OFF \
  -DASSIMP_BUILD_TESTS=OFF \
  -DASSIMP_BUILD_ASSIMP_TOOLS=OFF \
  -DASSIMP_BUILD_SAMPLES=OFF \
  -DASSIMP_WARNINGS_AS_ERRORS=OFF \
  -DASSIMP_NO_EXPORT=ON >"$work/configure.log" 2>&1 || {
  tail -n 40 "$work/configure.log" >&2
  exit 1
}
grep -q 'contrib/unzip/unzip.c' "$work/build/build.ninja" || {
  log "Assimp's build did not take contrib/unzip (a minizip package was found?)"
  exit 1
}
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  exit 1
}
rm -rf "$prefix.partial"
cmake --install "$work/build" >/dev/null
echo "assimp $debian_version, zlib $zlib_version, built $(date -u +%Y-%m-%dT%H:%MZ)" \
  >"$prefix.partial/kestrove-built"
# In place at once, so an interrupted build never passes for a finished one.
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
log "installed Assimp $version for win32 in $prefix"
echo "$prefix"
