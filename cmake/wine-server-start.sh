#!/bin/sh
# Starts a Wine prefix's server and its services for the console tests:
#   wine-server-start.sh DEFAULT-PREFIX
# (WINEPREFIX when it is set.) Started by a program under test, they would
# hold its output pipes open long after it ends, and the test reading them
# would wait; started here, they hold nothing of anyone's. The server stays
# five minutes after its last user.
exec </dev/null >/dev/null 2>&1
export WINEPREFIX="${WINEPREFIX:-$1}"
export WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
fi
wineserver -p300
wine cmd /c exit
