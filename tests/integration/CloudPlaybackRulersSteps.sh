#!/usr/bin/env bash
# The cloud playback page's rulers (scripts/steps/cloud-playback-rulers.steps) walked headless by StepsScript.sh,
# with the phone's zone (TZ) at UTC-5 for the program and the service alike: every step finds its view (the
# "1x" caption among them); every reading of the record box's clock lies within four hours before now in the
# phone's zone (a ruler hours ahead of the picture reads 11 to 13 hours off); the window never stops, so the drag
# on the card's ruler seeks; the record box keeps its frame through the turn; the calendar's weekdays are English.
# Usage: CloudPlaybackRulersSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
home=$5
"$(dirname "$0")/StepsScript.sh" "$@" || exit 1
log="$home/program.log"
if grep -Eq 'Playback ended|Playback failed|No recordings|Buffering' "$log"; then
  echo "the playback page stopped:"; grep -E 'Playback ended|Playback failed|No recordings|Buffering' "$log"; exit 1
fi
clocks=$(sed -n 's/.*#playbackRulerTime "\([0-9][0-9]:[0-9][0-9]:[0-9][0-9]\)".*/\1/p' "$log")
if [[ -z "$clocks" ]]; then echo "the record box's clock was not listed"; tail -40 "$log"; exit 1; fi
IFS=: read -r h m s <<<"$(date +%T)"
now=$(( 10#$h * 3600 + 10#$m * 60 + 10#$s ))
for clock in $clocks; do
  IFS=: read -r h m s <<<"$clock"
  at=$(( 10#$h * 3600 + 10#$m * 60 + 10#$s ))
  behind=$(( ((now - at) % 86400 + 86400) % 86400 ))
  if (( behind > 4 * 3600 )); then
    echo "the record box reads $clock, $(( behind / 60 )) minutes before now ($(date +%T)) in the phone's zone"; exit 1
  fi
done
boxes=$(grep -o 'SATimeSliderBoxVoew ([^)]*) #playbackRecordBox' "$log" | sort -u)
if [[ $(grep -c . <<<"$boxes") -ne 1 ]]; then echo "the record box changed its frame: $boxes"; exit 1; fi
for weekday in Sun Mon Tue Wed Thu Fri Sat; do
  if ! grep -q "\"$weekday\"" "$log"; then echo "the calendar does not name $weekday"; exit 1; fi
done
if grep -Eq '"(日|一|二|三|四|五|六)"' "$log"; then echo "the calendar names the weekdays in Chinese"; exit 1; fi
