#!/usr/bin/env bash
# Shows the GUI layer's test window (shapes, pen modes, text, a blitted DIB)
# under a virtual X server and saves a screenshot of it as PNG.
#   scripts/screenshot.sh [out.png]     default: build/screenshot.png
# KV_DEMO names another demo of build/tests that prints "ready" once painted;
# KV_SHOT_SIZE the part of the screen saved (default 400x300, at most 640x400).
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build/screenshot.png}
demo_target=${KV_DEMO:-gui_demo}
demo=build/tests/$demo_target
if [ ! -x "$demo" ]; then
  cmake --build build --target "$demo_target"
fi

# A display number nobody uses.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

xvfb_pid=""
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

Xvfb ":$n" -screen 0 640x400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$n" ] && break
  sleep 0.1
done

fifo=$(mktemp -u)
mkfifo "$fifo"
DISPLAY=":$n" QT_QPA_PLATFORM=xcb "$demo" 6000 >"$fifo" &
demo_pid=$!
# The demo prints "ready" once it has painted.
if ! timeout 20 grep -q -m1 ready "$fifo"; then
  rm -f "$fifo"
  echo "the demo window did not paint" >&2
  exit 1
fi
rm -f "$fifo"
sleep 0.5
mkdir -p "$(dirname "$out")"
import -display ":$n" -window root -crop "${KV_SHOT_SIZE:-400x300}+0+0" +repage "$out"
echo "saved $out"
