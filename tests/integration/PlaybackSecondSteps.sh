#!/usr/bin/env bash
# The second-generation time-axis playback page of "Warehouse NVR" (scripts/steps/playback-second.steps), walked
# headless by StepsScript.sh: from the card menu and from the live page every step finds its view, the page is
# listed at each stop, the day's timed pictures open from the legend, no window shows a failure text, and a
# recording plays: the axis's time, which follows the time the device draws into each recorded frame, moves on
# while the day plays and after the drag.
# Usage: PlaybackSecondSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
home=$5
"$(dirname "$0")/StepsScript.sh" "$@" || exit 1
log="$home/program.log"
if [[ $(grep -c '#playBackVideo' "$log") -lt 5 ]]; then
  echo "the time-axis page was not listed at every stop:"; tail -40 "$log"; exit 1
fi
if ! grep -q '#picPlaybackGrid' "$log"; then
  echo "the picture playback page was not listed:"; tail -40 "$log"; exit 1
fi
if grep -Eq 'Playback failed|No recordings|Buffering' "$log"; then
  echo "the time-axis page did not play:"; grep -E 'Playback failed|No recordings|Buffering' "$log"; exit 1
fi
mapfile -t times < <(grep -o '#timeAxisCurrentTime "[0-9:]*"' "$log" | grep -o '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]')
if [[ ${#times[@]} -lt 4 ]]; then echo "the axis's time was not listed: ${times[*]}"; exit 1; fi
if [[ ${times[0]} == 00:00:00 || ${times[${#times[@]}-1]} == 00:00:00 ]]; then
  echo "the day did not play (the axis stayed at 00:00:00): ${times[*]}"; exit 1
fi
if [[ ! ${times[1]} > ${times[0]} ]]; then echo "the drag did not move the playback on: ${times[*]}"; exit 1; fi
