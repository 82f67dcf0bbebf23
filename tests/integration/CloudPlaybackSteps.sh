#!/usr/bin/env bash
# The cloud-protocol playback page as a person reaches it (scripts/steps/cloud-playback.steps), walked headless
# by StepsScript.sh: every step finds its view, the page's window plays (its first dump shows no failure text
# and the day's count), a download starts, the landscape layout shows, the calendar shows, and the picture at
# the end is taken (OUTPUT).
# Usage: CloudPlaybackSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
home=$5
"$(dirname "$0")/StepsScript.sh" "$@" || exit 1
log="$home/program.log"
if ! grep -q '#playbackVideo' "$log"; then
  echo "the playback page's window was not listed:"; tail -40 "$log"; exit 1
fi
# The failure and loading texts of the window ("tvm_back_fail", "tvm_no_record", buffering) in English.
if grep -Eq 'Playback failed|No recordings|Buffering' "$log"; then
  echo "the playback page did not play:"; grep -E 'Playback failed|No recordings|Buffering' "$log"; exit 1
fi
# The download started (its ring) or had already ended (its word), and the landscape layout was listed.
if ! grep -Eq '#playbackDownloadRing|Downloaded to the album' "$log"; then
  echo "no download was started"; tail -40 "$log"; exit 1
fi
if ! grep -q '#playbackLandBack' "$log"; then
  echo "the landscape layout was not shown"; exit 1
fi
if ! grep -q '#calendar' "$log"; then
  echo "no calendar was shown"; exit 1
fi
