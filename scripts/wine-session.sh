# Sourced by test.sh and run-wine.sh: a Wine prefix of our own, an X display
# of our own when there is none to use, and their stop. Nothing else is
# touched.
#   wine_prefix_init PREFIX   exports WINEPREFIX and WINEDEBUG and initialises
#                             the prefix once
#   wine_xvfb_start           starts Xvfb on the first free display from :71 and
#                             exports DISPLAY
#   wine_session_stop         stops this prefix's wineserver, and that Xvfb

wine_xvfb_pid=""

wine_prefix_init() {
  export WINEPREFIX="$1" WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    # No Mono or Gecko: nothing here needs them, and their installers ask.
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
  fi
}

wine_xvfb_start() {
  local n i
  for n in $(seq 71 130); do
    { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    wine_xvfb_pid=$!
    for i in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$wine_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$wine_xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
    wine_xvfb_pid=""  # taken meanwhile by someone else: try the next one
  done
  echo "wine-session: no free X display from :71 to :130" >&2
  return 1
}

wine_session_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
  fi
  if [ -n "$wine_xvfb_pid" ]; then
    kill "$wine_xvfb_pid" 2>/dev/null || true
    wait "$wine_xvfb_pid" 2>/dev/null || true
    wine_xvfb_pid=""
  fi
}
