#!/bin/sh
# Runs a Windows program under Wine in a private, quiet prefix:
#   wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# The prefix is created on first use.  Creation must never wait for a user:
# no display, no stdin, and the Mono and Gecko installers (which would ask
# for a download) switched off.  A lock keeps parallel first uses from
# building the prefix twice.
set -eu

if [ "$#" -lt 2 ]; then
  echo "usage: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
prefix=$1
shift

WINEPREFIX=$prefix
WINEARCH=win32
WINEDEBUG=-all
export WINEPREFIX WINEARCH WINEDEBUG
unset DISPLAY WAYLAND_DISPLAY

create_prefix() {
  (
    flock 9
    if [ ! -f "$prefix/.kestrove-ready" ]; then
      rm -rf "$prefix"
      WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i </dev/null >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.kestrove-ready"
    fi
  ) 9>"$prefix.lock"
}

[ -f "$prefix/.kestrove-ready" ] || create_prefix
exec wine "$@"
