#!/bin/sh
# Runs a program on the X server of $DISPLAY under a window manager (openbox), as users run the
# viewer: window stacking, transient dialogs and tool windows behave as on a desktop.
set -eu
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
# Give the window manager a moment to take the screen before the first window maps.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  if xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1; then break; fi
  sleep 0.2
done
"$@"
