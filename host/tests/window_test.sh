#!/usr/bin/env bash
# Starts the built host under a virtual X server and checks the window "main": its title, its
# 1200 × 800 size centred on the screen, that shrinking it stops at 1000 × 650, and the menu:
# Help > About opens the about window and Ctrl+Q ends the host. Full screen is left out: it
# needs a window manager, which the virtual server lacks.
#
# Usage: window_test.sh <lyravine binary> <output directory>
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 <lyravine binary> <output directory>" >&2
  exit 2
fi
binary=$1
output=$2
mkdir -p "$output"

if [[ -z ${WINDOW_TEST_INSIDE_XVFB:-} ]]; then
  # A fixed screen size makes the centred position predictable.
  exec env WINDOW_TEST_INSIDE_XVFB=1 timeout 80 \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$binary" "$output"
fi

# Without a sound card GStreamer picks a silent sink; a fixed locale and zone keep the page
# deterministic.
export GST_PLUGIN_FEATURE_RANK=fakeaudiosink:MAX LANG=C.UTF-8 TZ=UTC
"$binary" >"$output/lyravine.log" 2>&1 &
host_pid=$!
trap 'kill "$host_pid" 2>/dev/null || true' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- host log ---" >&2
  cat "$output/lyravine.log" >&2
  exit 1
}

# GTK also creates an invisible leader window with the program's name, so only visible
# windows count.
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Lyravine$' | head -n 1) ||
  fail "no visible window titled Lyravine within 30 s"
[[ -n $window ]] || fail "no visible window titled Lyravine"

# Prints "X Y WIDTH HEIGHT" of the window.
geometry() {
  xdotool getwindowgeometry --shell "$window" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}

# Polls until the geometry equals the expected text, for at most 10 s.
expect_geometry() {
  local expected=$1 what=$2 actual
  for _ in $(seq 50); do
    actual=$(geometry)
    [[ $actual == "$expected" ]] && return 0
    sleep 0.2
  done
  fail "$what: expected '$expected', got '$actual'"
}

expect_geometry "200 100 1200 800" "initial 1200 × 800 window centred on 1600 × 1000"

xdotool windowsize "$window" 400 300
expect_geometry "200 100 1000 650" "shrinking to 400 × 300 stops at the minimum"

xdotool windowsize "$window" 1500 900
expect_geometry "200 100 1500 900" "growing has no upper limit below the screen"

if command -v import >/dev/null && import -version 2>/dev/null | grep -q ImageMagick; then
  import -window root "$output/window.png"
fi

kill -0 "$host_pid" 2>/dev/null || fail "the host exited while the window was checked"

# The keys go through the X server to the focused window, as a user's would.
xdotool windowfocus --sync "$window"
# Alt+H opens the Help menu with its first item selected: About.
xdotool key alt+h
sleep 0.5
xdotool key Return
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About Lyravine$' | head -n 1) ||
  fail "Help > About did not open a window titled 'About Lyravine' within 10 s"
xdotool windowfocus --sync "$about" key Escape
xdotool windowfocus --sync "$window"

xdotool key ctrl+q
for _ in $(seq 50); do
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$host_pid" 2>/dev/null && fail "Ctrl+Q did not end the host within 10 s"
wait "$host_pid" || fail "the host ended with status $? after Ctrl+Q"
echo "PASS: window $window titled Lyravine, 1200 × 800 centred, minimum 1000 × 650, About, Ctrl+Q"
