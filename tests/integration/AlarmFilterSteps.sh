#!/usr/bin/env bash
# An alarm's banner and the alarm filter as a person reaches them (scripts/steps/alarm-filter.steps), walked
# headless by StepsScript.sh: an alarm raised while the home page shows arrives as a banner, its tap opens the
# device alarms, the motion list's filter button opens the filter page, whose tree lists the demo devices, the
# search keeps the garden camera, the calendar opens, and OK narrows the list; the picture at the end is taken
# (OUTPUT).
# Usage: AlarmFilterSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
here=$(dirname "$0")
home=$5
"$here/StepsScript.sh" "$@" --then "$here/AlarmFilterCheck.sh" --meanwhile "$here/AlarmFilterRaise.sh" || exit 1
log="$home/program.log"
if ! grep -q 'SAMessageFilterViewController\|#filterTree' "$log"; then
  echo "the filter page never showed:"; grep -E '#filter' "$log" | head -20; exit 1
fi
if ! grep -q '"Choose a date"' "$log"; then
  echo "the filter calendar never showed"; exit 1
fi
if ! grep -Eq 'SARAMsgTableViewCell.*|UILabel .*"Garden camera"' "$log"; then
  echo "the tree shows no garden camera"; exit 1
fi
