# Sourced by StepsScript.sh after share-by-qr.steps (--then): the service made one share code of the garden camera
# with the new share's permissions (view only); the card saved into the album "Nimbrava_Photo" is a PNG only the
# user may read, and its QR code reads "DEVICESHARE:" and a token the service knows: scanned by the friend, it
# offers the garden camera with view only, from the demo account.
source "$(dirname "${BASH_SOURCE[0]}")/ShareSupport.sh"
record=$(localcloud_control GET requests) || exit 1
manifest=$(find "$home" -path '*/Library/PhotoLibrary/Library.json' | head -n 1)
[[ -n "$manifest" ]] || { echo "no photo library under $home"; exit 1; }
saved=$(python3 - "$manifest" <<'PY'
import json, os, sys
library = json.load(open(sys.argv[1]))
albums = [a for a in library.get("albums", []) if a.get("title") == "Nimbrava_Photo"]
if len(albums) != 1 or len(albums[0].get("assets", [])) != 1:
    sys.exit(f"not one picture in one album Nimbrava_Photo: {library.get('albums')}")
print(os.path.join(os.path.dirname(sys.argv[1]), albums[0]["assets"][0] + ".png"))
PY
) || exit 1
[[ "$(stat -c %a "$saved")" == 600 ]] || { echo "the saved card $saved is not the user's only"; exit 1; }
code=$("${NIMBRAVA_SHARE_CODE_PICTURE:?the test names the code picture tool}" --read "$saved") || exit 1
[[ $code == DEVICESHARE:?* ]] || { echo "the card's code is no share code"; exit 1; }
detail=$(share_request friend /v1/udms/device/share/qrcode_detail "{\"shareToken\": \"${code##*:}\"}") || exit 1
PYTHONPATH="$share_scripts" python3 - "$record" "$detail" "$share_demo_camera" "$share_demo_phone" <<'PY' || exit 1
import json, sys
from ShareService import granted
record, detail = json.loads(sys.argv[1]), json.loads(sys.argv[2])
serial, phone = sys.argv[3:5]
made = [e["body"] for e in record["data"] if e.get("path") == "/v1/udms/device/share/create_qrcode"]
if len(made) != 1 or made[0].get("deviceSn") != serial or granted(made[0].get("permission")) != ["view"]:
    sys.exit(f"not one code of {serial} granting view only: {made}")
data = detail.get("data")
if detail.get("code") != 1000 or not isinstance(data, dict):
    sys.exit(f"the card's token is unknown to the service: {detail.get('code')}")
if data.get("deviceSn") != serial or granted(data.get("permission")) != ["view"]:
    sys.exit(f"the card offers something else: {data}")
if (data.get("shareUserInfo") or {}).get("account") != phone:
    sys.exit(f"the card names another sharer: {data.get('shareUserInfo')}")
PY
