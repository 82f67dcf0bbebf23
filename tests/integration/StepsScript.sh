#!/usr/bin/env bash
# A --steps script walked headless as a person walks it: a local cloud service (test mode, its own ports) with a
# sixteen-channel recorder "Lobby DVR" beside the demo devices, the program on a fresh home running STEPS from its
# first run (the guide, the sign-in page with the demo account) and taking the picture at their end
# (--screenshot OUTPUT). Every step must find its view; CHECK, when given, are CHECKER's options for the picture
# (e.g. --split 16), else the picture need only exist.
# Usage: StepsScript.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT [CHECK...]
set -uo pipefail
program=$1 localcloud=$2 checker=$3 steps=$4 home=$5 output=$6
shift 6
rm -rf "$home" "$output" && mkdir -p "$home" "$(dirname "$output")" && chmod 700 "$home"
cloud_log="$home/localcloud.log"
"$localcloud" --home "$home/localcloud" --port 0 --device-port 0 --test-mode >"$cloud_log" 2>&1 &
cloud=$!
trap 'kill "$cloud" 2>/dev/null; wait 2>/dev/null' EXIT
for _ in $(seq 100); do grep -q "localcloud devices on" "$cloud_log" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^localcloud listening on //p' "$cloud_log")
device_port=$(sed -n 's/^localcloud devices on //p' "$cloud_log")
if [[ -z "$port" || -z "$device_port" ]]; then echo "the local cloud did not start: $(cat "$cloud_log")"; exit 1; fi

python3 - "$home" "$port" "$device_port" "$(dirname "$0")/../../resources/Settings.json" <<'PY' || exit 1
import json, ssl, sys, urllib.request
home, port, device_port, defaults = sys.argv[1:5]
# The program's settings: the bundle's, on this instance's ports.
settings = json.load(open(defaults))
for key, value in settings.items():
    if isinstance(value, str): settings[key] = value.replace("47443", port)
settings["deviceStreamPort"] = int(device_port)
with open(f"{home}/settings.json", "w") as out: json.dump(settings, out)
context = ssl.create_default_context(cafile=f"{home}/localcloud/ca.pem")
def control(path, body):
    request = urllib.request.Request(f"https://localhost:{port}/__control/{path}", json.dumps(body).encode(),
                                     {"Content-Type": "application/json"})
    urllib.request.urlopen(request, context=context, timeout=20).read()
control("device", {"serial": "LOBBYDVR16", "password": "lobby-pass-16", "name": "Lobby DVR", "deviceType": "DVR",
                   "accessProtocol": "ROROZEDA2", "user": "admin", "channels": 16, "online": True})
control("account_state", {"phone": "13800000000"})  # no phone-binding prompt after the sign-in
cloud = json.load(open(f"{home}/localcloud/settings.json"))
with open(f"{home}/demo.env", "w") as out:
    out.write(f"{cloud['demoAccount']}\n{cloud['demoPassword']}\n")
PY
{ read -r account; read -r password; } <"$home/demo.env"
rm -f "$home/demo.env"
env -u DISPLAY -u WAYLAND_DISPLAY NIMBRAVA_HOME="$home" NIMBRAVA_DEMO_ACCOUNT="$account" NIMBRAVA_DEMO_PASSWORD="$password" \
  timeout 150 "$program" --size 375x667 --scale 2 --steps "$steps" --screenshot "$output" --screenshot-after 5 \
  >"$home/program.log" 2>&1
status=$?
if [[ $status -ne 0 ]]; then echo "the program exited with $status: $(grep -v QZSPlayerSDK "$home/program.log")"; exit 1; fi
if [[ $# -gt 0 ]]; then
  "$checker" "$@" "$output" || exit 1
elif [[ ! -s "$output" ]]; then
  echo "no picture at $output"; exit 1
fi
