#!/usr/bin/env bash
# A signed-in person quits and starts again, and is still signed in: a local cloud service (test mode, its own
# ports), the program on a fresh home signing in through the login page (FIRST steps), then started again on the
# same home (SECOND steps, which end on the home page). The second start sends no renewal: its session is the
# stored one, whose tokens are fresh.
# Usage: SessionKeptSteps.sh PROGRAM LOCALCLOUD FIRST SECOND HOME_DIR OUTPUT
set -uo pipefail
program=$1 localcloud=$2 first=$3 second=$4 home=$5 output=$6
rm -rf "$home" "$output" && mkdir -p "$home" "$(dirname "$output")" && chmod 700 "$home"
cloud_log="$home/localcloud.log"
"$localcloud" --home "$home/localcloud" --port 0 --device-port 0 --test-mode >"$cloud_log" 2>&1 &
cloud=$!
trap 'kill "$cloud" 2>/dev/null; wait 2>/dev/null' EXIT
for _ in $(seq 100); do grep -q "localcloud devices on" "$cloud_log" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^localcloud listening on //p' "$cloud_log")
device_port=$(sed -n 's/^localcloud devices on //p' "$cloud_log")
if [[ -z "$port" || -z "$device_port" ]]; then echo "the local cloud did not start: $(cat "$cloud_log")"; exit 1; fi

control() {  # METHOD PATH [BODY]: the local cloud's control answer
  python3 - "$home" "$port" "$@" <<'PY'
import json, ssl, sys, urllib.request
home, port, method, path = sys.argv[1:5]
body = sys.argv[5].encode() if len(sys.argv) > 5 else None
context = ssl.create_default_context(cafile=f"{home}/localcloud/ca.pem")
request = urllib.request.Request(f"https://localhost:{port}/__control/{path}", body, {"Content-Type": "application/json"},
                                 method=method)
print(urllib.request.urlopen(request, context=context, timeout=20).read().decode())
PY
}
python3 - "$home" "$port" "$device_port" "$(dirname "$0")/../../resources/Settings.json" <<'PY' || exit 1
import json, sys
home, port, device_port, defaults = sys.argv[1:5]
# The program's settings: the bundle's, on this instance's ports.
settings = json.load(open(defaults))
for key, value in settings.items():
    if isinstance(value, str): settings[key] = value.replace("47443", port)
settings["deviceStreamPort"] = int(device_port)
with open(f"{home}/settings.json", "w") as out: json.dump(settings, out)
cloud = json.load(open(f"{home}/localcloud/settings.json"))
with open(f"{home}/demo.env", "w") as out:
    out.write(f"{cloud['demoAccount']}\n{cloud['demoPassword']}\n")
PY
control POST account_state '{"phone": "13800000000"}' >/dev/null || exit 1  # no phone-binding prompt
{ read -r account; read -r password; } <"$home/demo.env"
rm -f "$home/demo.env"

keychain_items() {  # the names (service/account) of the items in the home's keychain, one a line; never a value
  python3 - "$home/Library/Keychains" <<'PY'
import base64, json, sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
folder = sys.argv[1]
envelope = json.load(open(f"{folder}/keychain.json"))
part = lambda name: base64.b64decode(envelope[name])
plain = AESGCM(open(f"{folder}/keychain.key", "rb").read()).decrypt(
    part("nonce"), part("ciphertext") + part("tag"), b"NimbravaKeychain/1")
for item in sorted(json.loads(plain)["items"], key=lambda item: (item["svce"], item["acct"])):
    print(f'{item["svce"]}/{item["acct"]}')
PY
}
run() {  # STEPS PICTURE LOG
  env -u DISPLAY -u WAYLAND_DISPLAY NIMBRAVA_HOME="$home" NIMBRAVA_DEMO_ACCOUNT="$account" NIMBRAVA_DEMO_PASSWORD="$password" \
    timeout 150 "$program" --size 375x667 --scale 2 --steps "$1" --screenshot "$2" --screenshot-after 2 >"$3" 2>&1
}
run "$first" "$home/first.png" "$home/first.log"
status=$?
if [[ $status -ne 0 ]]; then echo "the first run exited with $status: $(grep -v QZSPlayerSDK "$home/first.log")"; exit 1; fi
before=$(keychain_items) || exit 1
if ! grep -qx "SA_TOKEN_KEY/SA_TOKEN_KEY" <<<"$before"; then echo "the sign-in stored no session: $before"; exit 1; fi
control POST reset '{}' >/dev/null || exit 1
run "$second" "$output" "$home/second.log"
status=$?
failed=0
if [[ $status -ne 0 ]]; then echo "the second run exited with $status: $(grep -v QZSPlayerSDK "$home/second.log")"; failed=1; fi
after=$(keychain_items) || exit 1
lost=$(comm -23 <(echo "$before") <(echo "$after"))
if [[ -n "$lost" ]]; then echo "the second start lost keychain items: $lost"; failed=1; fi
control GET requests | python3 -c '
import json, sys
requests = json.load(sys.stdin)["data"]
renewals = [r for r in requests if r["path"].endswith("/user/renewal")]
if renewals:
    sys.exit("the second start renewed its session %d times (refresh token empty: %s)"
             % (len(renewals), [not (r["body"] or {}).get("refreshToken") for r in renewals]))
if not any(r["path"].endswith("/v1/udms/device/list") for r in requests):
    sys.exit("the second start asked for no device list: %s" % [r["path"] for r in requests])
' || failed=1
exit $failed
