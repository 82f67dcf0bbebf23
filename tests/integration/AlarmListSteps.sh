#!/usr/bin/env bash
# The alarm list as a person reaches it (scripts/steps/alarm-list.steps), walked headless by StepsScript.sh:
# every step finds its view, the message centre lists the seeded categories, the motion list shows its rows,
# a row's picture has come (the encrypted object fetched from the service and decrypted), a row is deleted in
# edit mode, the garden camera's batch page deletes that camera's alarms only, and the picture at the end is
# taken (OUTPUT).
# Usage: AlarmListSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
here=$(dirname "$0")
home=$5
"$here/StepsScript.sh" "$@" --then "$here/AlarmListCheck.sh" || exit 1
log="$home/program.log"
if ! grep -q '"Motion detection"' "$log"; then
  echo "the message centre lists no motion alarms:"; grep -E 'UILabel' "$log" | head -20; exit 1
fi
if ! grep -Eq '#alarmPicture( "[^"]*")? label "alarm picture"' "$log"; then
  echo "no alarm picture came:"; grep '#alarmPicture' "$log"; exit 1
fi
