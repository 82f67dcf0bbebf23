#!/usr/bin/env bash
# The live page reached as a person reaches it, headless: a local cloud service (test mode, its own ports) with a
# sixteen-channel recorder on the demo account, the program on a fresh home signing in through the login page,
# opening the recorder's card on the home page ("Preview all") and taking the picture of its playing 16-split
# (--steps STEPS --screenshot OUTPUT), which CHECKER checks.
# Usage: LiveSplitSteps.sh PROGRAM LOCALCLOUD CHECKER STEPS HOME_DIR OUTPUT
set -uo pipefail
program=$1 localcloud=$2 checker=$3 steps=$4 home=$5 output=$6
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
"$checker" --split 16 "$output" || exit 1
