#!/usr/bin/env bash
# The alarms of first- and second-generation devices as a person reaches them (scripts/steps/alarm-legacy.steps),
# walked headless by StepsScript.sh: a pushed second-generation alarm's banner opens the clip page, which plays the
# hall camera's clip to its end (the steps wait for it); the front door camera card's "Alarm messages" opens its
# list, a row shows the device's picture in the alert, "Watch video" plays the clip, a snapshot shows its pop-up
# and the clip downloads into the album; the picture at the end is taken (OUTPUT).
# Usage: AlarmLegacySteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
here=$(dirname "$0")
home=$5
"$here/StepsScript.sh" "$@" --before "$here/AlarmLegacyRaise.sh" --meanwhile "$here/AlarmLegacyPush.sh" \
  --then "$here/AlarmLegacyCheck.sh" || exit 1
log="$home/program.log"
if ! grep -q '#legacyAlarmRow0_0' "$log"; then
  echo "the camera's alarm list showed no alarm:"; grep -E 'legacyAlarm' "$log" | head -20; exit 1
fi
# The clip page's failure texts ("tvm_back_fail", "failPlay", and "connect_code_1001", which stands for every
# refusal of the device without a text of its own) in English.
if grep -qE 'Playback failed|The device could not be connected' "$log"; then
  echo "a clip did not play:"; grep -E 'Playback failed|The device could not be connected' "$log" | head; exit 1
fi
if ! grep -q '#legacyAlarmAlertPicture' "$log"; then
  echo "the alarm's alert never showed its picture"; exit 1
fi
