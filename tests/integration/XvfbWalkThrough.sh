#!/usr/bin/env bash
# The program in its window as a person uses it, under a virtual X display: it opens on a fresh home (a first
# run: the guide), two swipes page to the last guide picture, a click on its start button leaves the guide
# (signed out: the login page, which records "SA_AppLoginWithPWD" in the user defaults), a second run hands
# it a URL (--open-url) and ends, Escape closes it.
# Usage: XvfbWalkThrough.sh PROGRAM HOME_DIR. Exit 77 (skipped) without Xvfb or xdotool.
set -uo pipefail
program=$1
home=$2
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/setup installs the packages xvfb and xdotool)"
    exit 77
  fi
done

rm -rf "$home" && mkdir -p "$home" && chmod 700 "$home"
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>"$home/xvfb.log" &
xvfb=$!
app=""
source "$(dirname "$0")/StopChild.sh"
cleanup() {
  stop_child "$app"
  stop_child "$xvfb"
  wait 2>/dev/null
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do [[ -s "$display_file" ]] && break; sleep 0.1; done
if [[ ! -s "$display_file" ]]; then echo "Xvfb did not start: $(cat "$home/xvfb.log")"; exit 1; fi
export DISPLAY=":$(head -n1 "$display_file")"
unset WAYLAND_DISPLAY

NIMBRAVA_HOME="$home" "$program" --size 375x667 --scale 2 >"$home/program.log" 2>&1 &
app=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^NimbravaPro$' 2>/dev/null | head -n1)
  [[ -n "$window" ]] && break
  kill -0 "$app" 2>/dev/null || { echo "the program ended early: $(cat "$home/program.log")"; exit 1; }
  sleep 0.2
done
if [[ -z "$window" ]]; then echo "no window appeared"; exit 1; fi
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# Window pixels a point of the 375-point wide screen.
point() { echo $(( $1 * WIDTH / 375 )); }
press() { xdotool mousemove --window "$window" "$(point "$1")" "$(point "$2")"; }

swipe_left() {
  press 320 300
  xdotool mousedown 1
  for x in 300 260 220 180 140 100 60 40; do press "$x" 300; sleep 0.02; done
  xdotool mouseup 1
  sleep 1
}
swipe_left
swipe_left
# The start button: 160 x 44 points, centred, its bottom 91 points above the screen's bottom.
press 187 $((667 - 91 - 22))
xdotool click 1
# The login page's record reaches the user defaults' file once its delayed save has run; a loaded machine is slow.
prefs=""
for _ in $(seq 100); do
  prefs=$(grep -l '"SA_AppLoginWithPWD"' "$home"/Library/Preferences/* 2>/dev/null | head -n1)
  [[ -n "$prefs" ]] && break
  sleep 0.2
done
if [[ -z "$prefs" ]]; then
  echo "the start button did not lead to the login page: $(cat "$home/program.log")"
  exit 1
fi
# A URL for the open program goes to it over the home's channel; that run ends at once.
handed=$(NIMBRAVA_HOME="$home" timeout 20 "$program" --open-url "nimbrava://safepay/?result=%7B%7D" 2>&1)
if [[ $handed != *"handed the URL to the running program"* ]]; then
  echo "the URL did not reach the running program: $handed"
  exit 1
fi
xdotool key --window "$window" Escape
for _ in $(seq 150); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "Escape did not close the program"; exit 1; fi
wait "$app"
status=$?
app=""
if [[ $status -ne 0 ]]; then echo "the program exited with $status: $(cat "$home/program.log")"; exit 1; fi
echo "guide paged, start clicked, login page reached, a URL handed over, closed with Escape"
