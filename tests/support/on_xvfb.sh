#!/usr/bin/env bash
# Runs a program on an Xvfb display of its own under Qt's xcb platform, for the tests that need
# what only a real X display does (a window manager's close request), and stops the display
# again whatever the outcome. The program's exit status is the script's.
#   on_xvfb.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-deps --tests)" >&2; exit 1; }
. "$(dirname "$0")/stop_process.sh"
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || stop_process "$xvfb_pid" || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor given once it serves; a busy
# machine gets a minute.
exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 5>&-
deadline=$((SECONDS + 60))
until [ -s "$work/display" ]; do
  if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
"$@"
