#!/bin/sh
# Starts a Wine prefix's server and its services for the console tests:
#   wine-server-start.sh DEFAULT-PREFIX [LOADER]
# (WINEPREFIX when it is set; LOADER is the build's Wine loader, wine
# unless given.) Started by a program under test, they would
# hold its output pipes open long after it ends, and the test reading them
# would wait; started here, they hold nothing of anyone's. The server stays
# five minutes after its last user.
exec </dev/null >/dev/null 2>&1
export WINEPREFIX="${WINEPREFIX:-$1}"
loader=${2:-wine}
export WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" "$loader" wineboot -i
fi
wineserver -p300
"$loader" cmd /c exit
