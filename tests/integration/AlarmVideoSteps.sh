#!/usr/bin/env bash
# The alarm video page as a person reaches it (scripts/steps/alarm-video.steps), walked headless by StepsScript.sh
# after two alarms were raised (AlarmVideoRaise.sh): every step finds its view, the page lists the day's alarms,
# the clip plays (the window shows neither a failure nor the no-data text, and the test picture was decoded),
# both clips were asked from the cloud, and the picture at the end is taken (OUTPUT).
# Usage: AlarmVideoSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
here=$(dirname "$0")
home=$5
"$here/StepsScript.sh" "$@" --before "$here/AlarmVideoRaise.sh" --then "$here/AlarmVideoCheck.sh" || exit 1
log="$home/program.log"
if ! grep -q '#alarmVideoRow1' "$log"; then
  echo "the page listed fewer than two alarms:"; grep -E 'alarmVideo' "$log" | head -20; exit 1
fi
# The window's failure and no-data texts ("msg_video_connect_state2", "failPlay", "msg_video_nodata") in English.
if grep -Eq 'The clip could not play|Playback failed|No clip for this alarm' "$log"; then
  echo "the clip did not play:"; grep -E 'The clip could not play|Playback failed|No clip for this alarm' "$log"; exit 1
fi
