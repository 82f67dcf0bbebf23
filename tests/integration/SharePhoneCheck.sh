# Sourced by StepsScript.sh after share-by-phone.steps (--then): the service got one "share/add" of the garden
# camera, for the friend's phone as typed, with view and talk granted and nothing else; the friend accepted it
# (SharePhoneAccept.sh), and the service keeps that share accepted with those permissions, in the device's list
# and in the friend's.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
record=$(localcloud_control GET requests) || exit 1
listed=$(share_request demo /v1/udms/device/share/list "{\"deviceSn\": \"$share_demo_camera\"}") || exit 1
offered=$(share_request friend /v1/udms/device/share/shareToMe '{}') || exit 1
PYTHONPATH="$share_scripts" python3 - "$record" "$listed" "$offered" "$share_demo_camera" "$share_friend_phone" "$home/accepted.json" <<'PY' || exit 1
import json, sys
from ShareService import granted, shares_to
record, listed, offered = (json.loads(text) for text in sys.argv[1:4])
serial, phone = sys.argv[4:6]
try:
    accepted = json.load(open(sys.argv[6]))
except (OSError, ValueError):
    sys.exit("the friend never accepted")
if accepted.get("code") != 1000:
    sys.exit(f"the friend's acceptance was refused: {accepted}")
adds = [e["body"] for e in record["data"] if e.get("path") == "/v1/udms/device/share/add"]
if len(adds) != 1 or adds[0].get("deviceSn") != serial or adds[0].get("account") != phone:
    sys.exit(f"not one share/add of {serial} for {phone}: {adds}")
if granted(adds[0].get("permission")) != ["view", "voice"]:
    sys.exit(f"the add did not grant view and talk only: {adds[0].get('permission')}")
shares = shares_to(listed, phone)
if len(shares) != 1 or shares[0].get("shareStatus") != "ACCEPT" or granted(shares[0].get("permission")) != ["view", "voice"]:
    sys.exit(f"the service keeps no accepted share to {phone} with view and talk: {listed['data']}")
if listed["data"].get("shareCount") != 1:
    sys.exit(f"the device counts {listed['data'].get('shareCount')} shares, not 1")
mine = [s for s in offered.get("data") or [] if s.get("deviceSn") == serial]
if offered.get("code") != 1000 or len(mine) != 1 or mine[0].get("shareStatus") != "ACCEPT" \
        or granted(mine[0].get("permission")) != ["view", "voice"]:
    sys.exit(f"the friend's shares hold no accepted share of {serial}: {offered}")
PY
