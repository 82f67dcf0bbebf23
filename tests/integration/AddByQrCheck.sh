# Sourced by StepsScript.sh after add-by-qr.steps (--then): the service got one add of the scanned camera, by the
# label's code and "ct" alone (no login), and its rename to the name typed on the success page.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" <<'PY' || exit 1
import json, sys
adds, renames = [], []
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if not isinstance(body, dict) or body.get("deviceSn") != "NBVE0000000E":
        continue
    if entry.get("path") == "/v1/udms/device/add":
        adds.append(body)
    elif entry.get("path") == "/v1/udms/device/edit_device_name":
        renames.append(body)
if len(adds) != 1:
    sys.exit(f"the camera was not added once: {adds}")
add = adds[0]
if add.get("validateCode") != "QRLABEL7" or add.get("ct") != 7 or add.get("accessProtocol") != "PUBLICCLOUD" \
        or "devicePassword" in add:
    sys.exit(f"the add was not by the label's code: {add}")
if not renames or renames[-1].get("deviceName") != "Shed":
    sys.exit(f"the camera was not named Shed: {renames}")
PY
