#!/usr/bin/env bash
# A --steps script walked headless as a person walks it: a local cloud service (test mode, its own ports) with a
# sixteen-channel recorder "Lobby DVR" beside the demo devices, the program on a fresh home running STEPS from its
# first run (the guide, the sign-in page with the demo account) and taking the picture at their end
# (--screenshot OUTPUT). Every step must find its view; CHECK, when given, are CHECKER's options for the picture
# (e.g. --split 16), else the picture need only exist. With --then FILE first, FILE (bash) is sourced after the
# picture's check, with the service still running, to check what the steps did there (localcloud_control). Each
# --device BODY adds one more device of the demo account before the program starts (the control call "device").
# --before FILE is sourced with the service running before the program starts (to raise alarms, say). With
# --meanwhile FILE, FILE (bash) is sourced in the background while the program runs (to raise an alarm when the
# steps have come so far, say), and stopped when it ends. Each --option ARG is handed to the program (e.g.
# --option --wifi-name --option Home).
# Usage: StepsScript.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT [--then FILE] [--before FILE]
#        [--meanwhile FILE] [--device BODY]... [--option ARG]... [CHECK...]
# With NIMBRAVA_STEPS_IN_WINDOW=1 the road is walked in the desktop window instead (see below).
set -uo pipefail
program=$1 localcloud=$2 checker=$3 steps=$4 home=$5 output=$6
shift 6
then=""
meanwhile=""
before=""
devices=()
options=()
while [[ "${1:-}" == --then || "${1:-}" == --device || "${1:-}" == --meanwhile || "${1:-}" == --before \
      || "${1:-}" == --option ]]; do
  if [[ $1 == --then ]]; then then=$2; elif [[ $1 == --meanwhile ]]; then meanwhile=$2
  elif [[ $1 == --before ]]; then before=$2; elif [[ $1 == --option ]]; then options+=("$2"); else devices+=("$2"); fi
  shift 2
done
rm -rf "$home" "$output" && mkdir -p "$home" "$(dirname "$output")" && chmod 700 "$home"
# The walks meet a day as a person does around noon, whatever the hour of the run: the service's recordings of
# today run up to now, and a walk along today's time axis needs hours of them. So the service and the program
# run in a zone where it is noon's hour now ("Etc/GMT+N" lies N hours behind UTC, for the C library and ICU alike),
# unless the test names a zone of its own.
if [[ -z "${TZ:-}" ]]; then
  zone_hours=$(( 10#$(date -u +%H) - 12 ))
  export TZ="Etc/GMT$(printf '%+d' "$zone_hours")"
fi
source "$(dirname "$0")/LocalCloudRun.sh"
localcloud_start "$home" "$localcloud"
localcloud_control POST device '{"serial": "LOBBYDVR16", "password": "lobby-pass-16", "name": "Lobby DVR", "deviceType": "DVR",
  "accessProtocol": "ROROZEDA2", "user": "admin", "channels": 16, "online": true}' >/dev/null || exit 1
localcloud_control POST account_state '{"phone": "13800000000"}' >/dev/null || exit 1  # no phone-binding prompt after the sign-in
for device in "${devices[@]}"; do localcloud_control POST device "$device" >/dev/null || exit 1; done
if [[ -n "$before" ]]; then source "$before" || exit 1; fi
localcloud_demo
# The world's recorder is added with its own password (add-by-serial.steps), as scripts/run hands it over.
recorder_password=$(python3 -c 'import json, sys
print(json.load(open(sys.argv[1])).get("worldDevicePasswords", {}).get("NBV900000009", ""))' "$cloud_home/localcloud/settings.json")
background=""
if [[ -n "$meanwhile" ]]; then (source "$meanwhile") & background=$!; fi
if [[ -n "${NIMBRAVA_STEPS_IN_WINDOW:-}" ]]; then
  # The same road in the desktop window (SDL's dummy driver, the real clock), as a person walks it: the window's
  # picture at the end is taken, and the headless one of that moment is what the checks below read.
  # Camera pictures are named beside the steps.
  printf '%s\nwait 5\npicture %s\nquit\n' "$(sed "s|^camera \([^/ ][^ ]*\.png\)$|camera $(cd "$(dirname "$steps")" && pwd)/\1|" "$steps")" \
    "$home/window.png" >"$home/window.steps"
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy NIMBRAVA_HOME="$home" NIMBRAVA_LOG_NETWORK=1 \
    NIMBRAVA_DEMO_ACCOUNT="$account" NIMBRAVA_DEMO_PASSWORD="$password" NIMBRAVA_RECORDER_PASSWORD="$recorder_password" \
    timeout 300 "$program" --size 375x667 --scale 2 --steps "$home/window.steps" "${options[@]}" >"$home/program.log" 2>&1
  status=$?
  if grep -q -- "--steps," "$home/program.log"; then echo "the steps failed: $(grep -- "--steps," "$home/program.log")"; exit 1; fi
  cp "$home/window-headless.png" "$output" 2>/dev/null
else
  env -u DISPLAY -u WAYLAND_DISPLAY NIMBRAVA_HOME="$home" NIMBRAVA_DEMO_ACCOUNT="$account" NIMBRAVA_DEMO_PASSWORD="$password" \
    NIMBRAVA_RECORDER_PASSWORD="$recorder_password" NIMBRAVA_LOG_NETWORK=1 timeout 150 "$program" --size 375x667 --scale 2 --steps "$steps" --screenshot "$output" --screenshot-after 5 "${options[@]}" \
    >"$home/program.log" 2>&1
  status=$?
fi
if [[ -n "$background" ]]; then stop_child "$background"; wait "$background" 2>/dev/null; fi
# A walk that stopped says what the service last got (paths only: bodies carry passwords).
last_requests() {
  localcloud_control GET requests 2>/dev/null | python3 -c 'import json, sys
print(" ".join(e.get("path", "?") for e in json.load(sys.stdin).get("data", [])[-12:]))' 2>/dev/null
}
if [[ $status -ne 0 ]]; then
  echo "the program exited with $status: $(grep -v QZSPlayerSDK "$home/program.log")"
  echo "the service's last requests: $(last_requests)"
  [[ " $(jobs -rp | tr '\n' ' ') " == *" $cloud "* ]] || echo "the service had ended: $(tail -n 5 "$home/localcloud.log")"
  exit 1
fi
if [[ $# -gt 0 ]]; then
  "$checker" "$@" "$output" || exit 1
elif [[ ! -s "$output" ]]; then
  echo "no picture at $output"; exit 1
fi
if [[ -n "$then" ]]; then source "$then" || exit 1; fi
