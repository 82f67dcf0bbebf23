# Sourced by StepsScript.sh after my-shares.steps (--then): the offer was pushed to the phone as a share message
# (type 2), the my-shares page accepted it once ("updateShareStatus" ACCEPT with the offer's number), and the
# owner's camera is now shared with the demo account, accepted, with the offer's permissions (view and pan-tilt).
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
record=$(localcloud_control GET requests) || exit 1
listed=$(share_request owner /v1/udms/device/share/list "{\"deviceSn\": \"$share_camera\"}") || exit 1
PYTHONPATH="$share_scripts" python3 - "$record" "$listed" "$home/offer.json" "$share_demo_phone" <<'PY' || exit 1
import json, sys
from ShareService import granted, shares_to
record, listed = json.loads(sys.argv[1]), json.loads(sys.argv[2])
phone = sys.argv[4]
try:
    offer = json.load(open(sys.argv[3]))
except (OSError, ValueError):
    sys.exit("the owner's offer was never made")
if offer.get("code") != 1000:
    sys.exit(f"the owner's offer was refused: {offer}")
shares = shares_to(listed, phone)
if len(shares) != 1 or shares[0].get("shareStatus") != "ACCEPT" or granted(shares[0].get("permission")) != ["view", "ptz"]:
    sys.exit(f"the offer to {phone} is not accepted with view and pan-tilt: {listed['data']}")
moves = [e.get("body") for e in record["data"] if e.get("path") == "/v1/udms/device/share/updateShareStatus"]
if moves != [{"shareNumber": shares[0].get("shareNumber"), "shareStatus": "ACCEPT"}]:
    sys.exit(f"the page did not accept the offer once: {moves}")
PY
