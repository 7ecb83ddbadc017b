#!/bin/sh
# Runs a Windows program under Wine for CTest:
#   wine-run.sh DEFAULT-PREFIX LOADER PROGRAM.exe [ARGUMENT...]
# The prefix is WINEPREFIX when it is set, else DEFAULT-PREFIX; LOADER is the
# build's Wine loader (wine, or the 64-bit build's wine64 itself). Wine's own
# diagnostics are silenced; the program's output and exit status are passed
# on.
default_prefix=$1
loader=$2
shift 2
export WINEPREFIX="${WINEPREFIX:-$default_prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # A new prefix, made before the program starts: without Mono and Gecko,
  # whose installers would wait for an answer.
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" "$loader" wineboot -i >/dev/null 2>&1
fi
exec "$loader" "$@"
