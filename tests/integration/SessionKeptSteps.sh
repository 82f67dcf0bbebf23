#!/usr/bin/env bash
# A signed-in person quits and starts again, and is still signed in: a local cloud service (test mode, its own
# ports), the program on a fresh home signing in through the login page (FIRST steps), then started again on the
# same home (SECOND steps, which end on the home page). The second start sends no renewal: its session is the
# stored one, whose tokens are fresh.
# Usage: SessionKeptSteps.sh PROGRAM LOCALCLOUD FIRST SECOND HOME_DIR OUTPUT
set -uo pipefail
program=$1 localcloud=$2 first=$3 second=$4 home=$5 output=$6
rm -rf "$home" "$output" && mkdir -p "$home" "$(dirname "$output")" && chmod 700 "$home"
source "$(dirname "$0")/LocalCloudRun.sh"
localcloud_start "$home" "$localcloud"
localcloud_control POST account_state '{"phone": "13800000000"}' >/dev/null || exit 1  # no phone-binding prompt
localcloud_demo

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
localcloud_control POST reset '{}' >/dev/null || exit 1
run "$second" "$output" "$home/second.log"
status=$?
failed=0
if [[ $status -ne 0 ]]; then echo "the second run exited with $status: $(grep -v QZSPlayerSDK "$home/second.log")"; failed=1; fi
after=$(keychain_items) || exit 1
lost=$(comm -23 <(echo "$before") <(echo "$after"))
if [[ -n "$lost" ]]; then echo "the second start lost keychain items: $lost"; failed=1; fi
localcloud_control GET requests | python3 -c '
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
