# Sourced by StepsScript.sh after share-accept.steps (--then): the scanner asked the service about the code once
# and the acceptance page took it once ("receive_qrcode" with the code's token); the owner's camera is now shared
# with the demo account, accepted at once, with the code's permissions (view and talk), the demo account lists
# the camera, and the spent code offers nothing more. The token was never written in the clear in any file of the
# walk's home: the program's log, its settings and library, the service's store and log.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
[[ -n "$share_token" ]] || { echo "no share token"; exit 1; }
if written=$(grep -rlF -- "$share_token" "$home"); then echo "the share token is written in the clear in: $written"; exit 1; fi
record=$(localcloud_control GET requests) || exit 1
listed=$(share_request owner /v1/udms/device/share/list "{\"deviceSn\": \"$share_camera\"}") || exit 1
devices=$(share_request demo /v1/udms/device/list '{}') || exit 1
spent=$(share_request friend /v1/udms/device/share/qrcode_detail "{\"shareToken\": \"$share_token\"}") || exit 1
PYTHONPATH="$share_scripts" python3 - "$record" "$listed" "$devices" "$spent" "$share_camera" "$share_demo_phone" "$share_token" <<'PY' || exit 1
import json, sys
from ShareService import granted, shares_to
record, listed, devices, spent = (json.loads(text) for text in sys.argv[1:5])
serial, phone, token = sys.argv[5:8]
def sent(path):
    return [e.get("body") for e in record["data"] if e.get("path") == path]
asked, taken = sent("/v1/udms/device/share/qrcode_detail"), sent("/v1/udms/device/share/receive_qrcode")
# The check's own question comes after the record was read.
if [b.get("shareToken") for b in asked] != [token] or [b.get("shareToken") for b in taken] != [token]:
    sys.exit(f"the code was not looked up and taken once each: {len(asked)} lookups, {len(taken)} receipts")
shares = shares_to(listed, phone)
if len(shares) != 1 or shares[0].get("shareStatus") != "ACCEPT" or granted(shares[0].get("permission")) != ["view", "voice"]:
    sys.exit(f"the camera is not shared with {phone}, accepted, with view and talk: {listed['data']}")
if serial not in [d.get("deviceSn") for d in (devices.get("data") or {}).get("deviceList") or []]:
    sys.exit(f"the demo account does not list {serial}")
if spent.get("code") != 1000 or spent.get("data") is not None:
    sys.exit(f"the spent code still reads as a share: {spent}")
PY
