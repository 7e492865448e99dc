#!/usr/bin/env bash
# Runs a test program on a private X server (Xvfb) under a window manager (openbox), on the
# xcb platform, so that pop-ups, focus changes and painting happen as on a desktop.
# Usage: run-on-x.sh PROGRAM [ARGS...]
set -euo pipefail
for tool in Xvfb openbox xdotool xprop xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: run scripts/install-deps.sh" >&2
    exit 1
  fi
done

work=$(mktemp -d)
server=""
manager=""
stop_x() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  manager="" server=""
}
cleanup() {
  stop_x
  rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb on a free display and openbox on it; returns non-zero, with the logs on
# standard error, when either does not come up.
start_x() {
  : >"$work/display"
  # The server picks a free display number and writes it out once it accepts connections.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  server=$!
  for _ in $(seq 200); do
    grep -q '^[0-9]' "$work/display" && break
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; return 1; }
    sleep 0.05
  done
  grep -q '^[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  for _ in $(seq 100); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
  done

  # The window manager is ready once it has announced itself on the root window.
  HOME="$work" openbox --sm-disable 2>"$work/openbox.log" &
  manager=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.05
  done
  { cat "$work/xvfb.log" "$work/openbox.log"; echo "openbox did not start on $DISPLAY"; } >&2
  return 1
}

# On a busy machine the server or the window manager has been seen failing to come up;
# that says nothing of the program, so it is tried again.
for attempt in 1 2 3; do
  start_x && break
  stop_x
  [ "$attempt" -lt 3 ] || exit 1
  sleep 1
done

QT_QPA_PLATFORM=xcb "$@"
