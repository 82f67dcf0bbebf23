#!/usr/bin/env bash
# The live page's history strip and calendar as a person reaches them (scripts/steps/history-strip.steps), walked
# headless by StepsScript.sh: every step finds its view, the strip's header counts today's recordings of the
# local cloud's store (one or more clips), the calendar shows with days marked, and the picture at the end is
# taken (OUTPUT).
# Usage: HistoryStripSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
home=$5
"$(dirname "$0")/StepsScript.sh" "$@" || exit 1
log="$home/program.log"
# The strip's header, as the steps' first dump lists it: "Today's recordings(N clips)" or "Today Record(N clips)".
if ! grep -Eq '#historyDate "[^"]*\(([1-9][0-9]*) clips\)"' "$log"; then
  echo "the strip counts no recordings of today:"; grep '#historyDate' "$log"; exit 1
fi
# The calendar, as the second dump lists it.
if ! grep -q '#calendar' "$log"; then
  echo "no calendar was shown"; exit 1
fi
