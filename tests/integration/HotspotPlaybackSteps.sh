#!/usr/bin/env bash
# The hotspot time-axis playback page as a person reaches it (scripts/steps/hotspot-playback.steps), headless: a
# second-generation camera listed at the hotspot address that plays from a point of time, the program on its
# hotspot's Wi-Fi name, every step finding its view and the day playing on the axis. Exit 77 (skipped) while
# the hotspot password page the road passes is not built.
# Usage: HotspotPlaybackSteps.sh SOURCE_DIR PROGRAM LOCALCLOUD STEPS HOME_DIR OUTPUT
set -uo pipefail
source_dir=$1 program=$2 localcloud=$3 steps=$4 home=$5 output=$6
if [[ ! -f "$source_dir/app/adddevice/SAApControlPasswordVC.cpp" ]]; then
  echo "skipped: the hotspot password page (SAApControlPasswordVC) is not built yet, so the road to the page stops at it"
  exit 77
fi
rm -rf "$home" "$output" && mkdir -p "$home" "$(dirname "$output")" && chmod 700 "$home"
source "$(dirname "$0")/LocalCloudRun.sh"
localcloud_start "$home" "$localcloud"
# The demo camera gives the hotspot address up (stored again without it), as a listed hotspot camera takes it.
demo_password=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["demoDevicePasswords"]["NBV100000001"])' \
  "$home/localcloud/settings.json") || exit 1
localcloud_control POST device "{\"serial\": \"NBV100000001\", \"password\": \"$demo_password\", \"name\": \"Front door\",
  \"deviceType\": \"IPC\", \"accessProtocol\": \"REDERIRE1\", \"user\": \"admin\", \"channels\": 1, \"online\": true}" >/dev/null || exit 1
localcloud_control POST device '{"serial": "HOTSPOT0002", "password": "hotspot-pass-2", "name": "Hotspot axis camera",
  "deviceType": "IPC", "accessProtocol": "ROROZEDA2", "user": "admin", "channels": 1, "online": true,
  "ip": "10.10.0.1"}' >/dev/null || exit 1
localcloud_control POST device_setting '{"serial": "HOTSPOT0002", "channel": -1, "key": "hwinfo",
  "value": {"bSupportTimePointPlay": true}}' >/dev/null || exit 1
localcloud_control POST account_state '{"phone": "13800000000"}' >/dev/null || exit 1
localcloud_demo
env -u DISPLAY -u WAYLAND_DISPLAY NIMBRAVA_HOME="$home" NIMBRAVA_DEMO_ACCOUNT="$account" NIMBRAVA_DEMO_PASSWORD="$password" \
  NIMBRAVA_HOTSPOT_PASSWORD="hotspot-pass-2" \
  timeout 150 "$program" --size 375x667 --scale 2 --wifi-name ZUD-A-HOTSPOT0002 --steps "$steps" \
  --screenshot "$output" --screenshot-after 5 >"$home/program.log" 2>&1
status=$?
if [[ $status -ne 0 ]]; then echo "the program exited with $status: $(grep -v QZSPlayerSDK "$home/program.log")"; exit 1; fi
if [[ ! -s "$output" ]]; then echo "no picture at $output"; exit 1; fi
log="$home/program.log"
if ! grep -q '#playBackTimeAxis' "$log"; then echo "the time-axis page was not reached"; exit 1; fi
if grep -Eq 'Playback failed|No recordings' "$log"; then
  echo "the time-axis page did not play:"; grep -E 'Playback failed|No recordings' "$log"; exit 1
fi
mapfile -t times < <(grep -o '#timeAxisCurrentTime "[0-9:]*"' "$log" | grep -o '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]')
if [[ ${#times[@]} -lt 2 || ${times[0]} == 00:00:00 ]]; then echo "the day did not play: ${times[*]}"; exit 1; fi
if [[ ! ${times[1]} > ${times[0]} ]]; then echo "the drag did not move the playback on: ${times[*]}"; exit 1; fi
