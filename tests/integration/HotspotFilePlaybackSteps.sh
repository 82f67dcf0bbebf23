#!/usr/bin/env bash
# Hotspot file playback as a person reaches it (scripts/steps/hotspot-file-playback.steps), headless: a
# second-generation camera listed at the hotspot address, the program on its hotspot's Wi-Fi name, every step
# finding its view and the file page's window playing at the end.
# Usage: HotspotFilePlaybackSteps.sh SOURCE_DIR PROGRAM LOCALCLOUD STEPS HOME_DIR OUTPUT
set -uo pipefail
source_dir=$1 program=$2 localcloud=$3 steps=$4 home=$5 output=$6
rm -rf "$home" "$output" && mkdir -p "$home" "$(dirname "$output")" && chmod 700 "$home"
source "$(dirname "$0")/LocalCloudRun.sh"
localcloud_start "$home" "$localcloud"
# The demo camera gives the hotspot address up (stored again without it), as a listed hotspot camera takes it.
demo_password=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["demoDevicePasswords"]["NBV100000001"])' \
  "$home/localcloud/settings.json") || exit 1
localcloud_control POST device "{\"serial\": \"NBV100000001\", \"password\": \"$demo_password\", \"name\": \"Front door\",
  \"deviceType\": \"IPC\", \"accessProtocol\": \"REDERIRE1\", \"user\": \"admin\", \"channels\": 1, \"online\": true}" >/dev/null || exit 1
localcloud_control POST device '{"serial": "HOTSPOT0001", "password": "hotspot-pass-1", "name": "Hotspot camera",
  "deviceType": "IPC", "accessProtocol": "ROROZEDA2", "user": "admin", "channels": 1, "online": true,
  "ip": "10.10.0.1"}' >/dev/null || exit 1
localcloud_control POST account_state '{"phone": "13800000000"}' >/dev/null || exit 1
localcloud_demo
env -u DISPLAY -u WAYLAND_DISPLAY NIMBRAVA_HOME="$home" NIMBRAVA_DEMO_ACCOUNT="$account" NIMBRAVA_DEMO_PASSWORD="$password" \
  NIMBRAVA_HOTSPOT_PASSWORD="hotspot-pass-1" \
  timeout 150 "$program" --size 375x667 --scale 2 --wifi-name ZUD-A-HOTSPOT0001 --steps "$steps" \
  --screenshot "$output" --screenshot-after 5 >"$home/program.log" 2>&1
status=$?
if [[ $status -ne 0 ]]; then echo "the program exited with $status: $(grep -v QZSPlayerSDK "$home/program.log")"; exit 1; fi
if [[ ! -s "$output" ]]; then echo "no picture at $output"; exit 1; fi
# The dump at the end lists the file page's window; the SDK's log tells the file played.
if ! grep -q '#hotspotFileVideo' "$home/program.log"; then echo "the file playback page was not reached"; exit 1; fi
if ! grep -q 'playerBackFileDeviceInfo' "$home/program.log"; then echo "no file was played"; exit 1; fi
