#!/usr/bin/env bash
# The live page reached as a person reaches it, headless: a local cloud service (test mode, its own ports) with a
# sixteen-channel recorder on the demo account, the program on a fresh home signing in through the login page,
# opening the recorder's card on the home page ("Preview all") and taking the picture of its playing 16-split
# (--steps STEPS --screenshot OUTPUT), which CHECKER checks.
# Usage: LiveSplitSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
program=$1 localcloud=$2 checker=$3 steps=$4 home=$5 output=$6
rm -rf "$home" "$output" && mkdir -p "$home" "$(dirname "$output")" && chmod 700 "$home"
source "$(dirname "$0")/StepsCloud.sh"
cloud=""
trap 'kill "$cloud" 2>/dev/null; wait 2>/dev/null' EXIT
start_steps_cloud "$localcloud" "$home" '{"serial": "LOBBYDVR16", "password": "lobby-pass-16", "name": "Lobby DVR",
  "deviceType": "DVR", "accessProtocol": "ROROZEDA2", "user": "admin", "channels": 16, "online": true}' || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY NIMBRAVA_HOME="$home" NIMBRAVA_DEMO_ACCOUNT="$account" NIMBRAVA_DEMO_PASSWORD="$password" \
  timeout 150 "$program" --size 375x667 --scale 2 --steps "$steps" --screenshot "$output" --screenshot-after 5 \
  >"$home/program.log" 2>&1
status=$?
if [[ $status -ne 0 ]]; then echo "the program exited with $status: $(grep -v QZSPlayerSDK "$home/program.log")"; exit 1; fi
"$checker" --split 16 "$output" || exit 1
