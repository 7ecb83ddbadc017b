# Sourced by test.sh and run-wine.sh: a Wine prefix of our own, an X display
# of our own when there is none to use, and their stop. Nothing else is
# touched.
#   wine_prefix_init PREFIX   exports WINEPREFIX and WINEDEBUG and initialises
#                             the prefix once
#   wine_xvfb_start           starts Xvfb on the first free display from :71 and
#                             exports DISPLAY
#   wine_session_stop         stops this prefix's wineserver, and that Xvfb
#   wine_probe                finds out once what runs here: sets wine64_loader
#                             (Wine's 64-bit loader itself), wine_cannot (why
#                             Wine cannot start here; empty when it can) and
#                             wine32_cannot (why no 32-bit program runs here;
#                             empty when they do)
# wine_prefix_init PREFIX LOADER initialises the prefix with that loader
# instead of wine.

wine_xvfb_pid=""

wine_prefix_init() {
  export WINEPREFIX="$1" WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    # No Mono or Gecko: nothing here needs them, and their installers ask.
    if [ -n "${2:-}" ]; then
      WINEDLLOVERRIDES="mscoree,mshtml=" "$2" wineboot -i
    else
      WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
    fi
  fi
}

# Why PROGRAM --version does not run, in one line; nothing when it does.
wine_cannot_run() {
  local out
  if out=$("$1" --version 2>&1 >/dev/null); then return 0; fi
  [ -e "$1" ] || { echo "$1: no such file"; return 0; }
  out=$(printf '%s\n' "$out" | tail -n 1)
  echo "$1 --version: ${out##*"$1": }"
}

# Some kernels run no 32-bit program (a guest under a second hypervisor layer:
# "Exec format error"). /usr/bin/wine starts Wine's 32-bit loader first, even
# for a 64-bit .exe, so there only Wine's 64-bit loader, started itself, runs
# anything. ZENTORIK_PROBE_32BIT names another 32-bit program to try (a test
# of the scripts names one the kernel refuses).
wine_probe() {
  local probe=${ZENTORIK_PROBE_32BIT:-}
  if [ -z "$probe" ]; then
    probe=/usr/lib/wine/wine
    [ -e "$probe" ] || probe=/lib/ld-linux.so.2
  fi
  local candidate
  wine64_loader=""
  for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine64_loader=$candidate; break; fi
  done
  wine_cannot="" wine32_cannot=""
  if [ -z "$wine64_loader" ]; then
    wine_cannot="there is no 64-bit Wine loader (wine64)"
  else
    wine_cannot=$(wine_cannot_run "$wine64_loader")
  fi
  wine32_cannot=$(wine_cannot_run "$probe")
  [ -z "$wine32_cannot" ] || wine32_cannot="32-bit programs do not run here ($wine32_cannot)"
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
