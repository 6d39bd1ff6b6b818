#!/usr/bin/env bash
# Starts kv7 under a virtual X server and saves a screenshot of its windows as
# PNG once they show.
#   scripts/screenshot.sh [out.png]     default: build/screenshot.png
# KV_DEMO names a demo of build/tests instead (gui_demo: the GUI layer's test
# window), which prints "ready" once painted;
# KV_SHOT_SIZE the part of the screen saved (default 800x600, at most 1024x768).
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build/screenshot.png}
demo_target=${KV_DEMO:-}
if [ -n "$demo_target" ]; then
  demo=build/tests/$demo_target
else
  demo_target=kv7
  demo=build/bin/kv7
fi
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

Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$n" ] && break
  sleep 0.1
done

if [ "$demo_target" = kv7 ]; then
  # kv7 says nothing when it is up: wait for its main window to be mapped.
  DISPLAY=":$n" QT_QPA_PLATFORM=xcb "$demo" >/dev/null 2>&1 &
  demo_pid=$!
  shown=""
  for _ in $(seq 100); do
    if xwininfo -display ":$n" -root -tree 2>/dev/null | grep -q 'kv7'; then shown=1; break; fi
    sleep 0.2
  done
  if [ -z "$shown" ]; then
    echo "kv7 showed no window" >&2
    exit 1
  fi
  sleep 2
else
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
fi
mkdir -p "$(dirname "$out")"
import -display ":$n" -window root -crop "${KV_SHOT_SIZE:-800x600}+0+0" +repage "$out"
echo "saved $out"
