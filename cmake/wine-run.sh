#!/bin/sh
# Runs a Windows program under Wine for CTest:
#   wine-run.sh DEFAULT-PREFIX PROGRAM.exe [ARGUMENT...]
# The prefix is WINEPREFIX when it is set, else DEFAULT-PREFIX (Wine creates
# it on first use). Wine's own diagnostics are silenced; the program's
# output and exit status are passed on.
default_prefix=$1
shift
export WINEPREFIX="${WINEPREFIX:-$default_prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
