#!/usr/bin/env bash
# The cloud-protocol playback page from the home page's device menus (scripts/steps/cloud-playback-home.steps),
# walked headless by StepsScript.sh: every step finds its view, the page is listed twice (the own camera, then
# the shared one) and neither window shows a failure text.
# Usage: CloudPlaybackHomeSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
home=$5
"$(dirname "$0")/StepsScript.sh" "$@" || exit 1
log="$home/program.log"
if [[ $(grep -c '#playbackVideo' "$log") -lt 2 ]]; then
  echo "the playback page was not listed for both cameras:"; tail -40 "$log"; exit 1
fi
if grep -Eq 'Playback failed|No recordings|You have no permission' "$log"; then
  echo "a playback page did not play:"; grep -E 'Playback failed|No recordings|You have no permission' "$log"; exit 1
fi
