#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that
# are missing.  Run as root on Debian 12 (bookworm), x86-64.
set -euo pipefail

packages=(
  build-essential cmake ninja-build g++-multilib googletest
  valgrind locales
  clang libclang-rt-14-dev
  libassimp-dev assimp-testmodels cube2-data libstb-dev python3
  libmeshoptimizer-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386
  dpkg-dev libz-mingw-w64-dev libutfcpp-dev
)

# Assimp and meshoptimizer for Windows are built from Debian's own source
# packages (scripts/build-assimp-win32.sh, scripts/build-meshoptimizer.sh),
# which need a deb-src entry; the machine
# may list only binary packages.  The entry mirrors Debian's own, with the
# same URIs, suites and keyring.
source_list=/etc/apt/sources.list.d/kestrove-deb-src.sources
has_deb_src() {
  grep -Eqs '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources
}
if ! has_deb_src; then
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' \
      /etc/apt/sources.list.d/debian.sources >"$source_list"
  else
    grep -Eh '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list |
      sed 's/^\([[:space:]]*\)deb[[:space:]]/\1deb-src /' >"${source_list%.sources}.list"
  fi
  need_update=1
fi

# wine32 comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
elif [[ -n "${need_update:-}" ]]; then
  apt-get update
fi

# A numeric locale with a decimal comma, for the locale test.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi
