#!/usr/bin/env bash
# The first-generation playback page as a person reaches it (scripts/steps/first-playback.steps), walked headless
# by StepsScript.sh with "Front door"'s yesterday cut to three one-minute files: every step finds its view, the
# page is listed from the home menu and from live view, a row's download ends marked "Downloaded", no window
# shows a failure text, the ruler stands on each playing file's start, and the last picture shows the camera's
# test picture in the page's video.
# Usage: FirstPlaybackSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
home=$5
"$(dirname "$0")/StepsScript.sh" "$@" --before "$(dirname "$0")/FirstPlaybackBefore.sh" --split 1 || exit 1
log="$home/program.log"
if [[ $(grep -c '#firstPlaybackVideo' "$log") -lt 2 ]]; then
  echo "the first-generation playback page was not listed from both openers:"; tail -40 "$log"; exit 1
fi
if ! grep -q '"Downloaded"' "$log"; then echo "the row's download did not end in the album:"; tail -60 "$log"; exit 1; fi
# The ruler stands on the start of the file that plays: yesterday's first (01:00), then after the drag to about
# 03:24 the last one's (03:00); today's first file begins at midnight.
rulers=$(grep -o '#hotspotFileTimeLabel "[0-9:]*"' "$log" | grep -o '[0-9:]\{8\}' | tr '\n' ' ')
if [[ $rulers != "01:00:00 03:00:00 "* ]]; then
  echo "the ruler did not stand on the playing files' starts: $rulers"; exit 1
fi
if grep -Eq 'Playback failed|No recordings' "$log"; then
  echo "a playback window did not play:"; grep -E 'Playback failed|No recordings' "$log"; exit 1
fi
