# Sourced by StepsScript.sh after ptz-steer.steps (--then): the demo cloud camera's head turned one step right
# for the one drag (as its test picture shows it, tools/localcloud/devices/PanTilt.h) and did not tilt, and the
# service got, in this order, the drag's start and stop and zoom in's start and stop, under one control token.
head_pan=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=ptz_pan") || exit 1
head_tilt=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=ptz_tilt") || exit 1
record=$(localcloud_control GET requests) || exit 1
python3 - "$head_pan" "$head_tilt" "$record" <<'PY' || exit 1
import json, sys
pan = json.loads(sys.argv[1])["data"]["value"]
tilt = json.loads(sys.argv[2])["data"]["value"]
if pan != "-1" or tilt != "0":
    sys.exit(f"the head points at pan {pan}, tilt {tilt}; one step right (pan -1, tilt 0) was expected")
moves = []
for entry in json.loads(sys.argv[3])["data"]:
    path, body = entry.get("path", ""), entry.get("body")
    if not path.startswith("/v1/udms/ptz/control_move_") or not isinstance(body, dict):
        continue
    if body.get("deviceSn") != "NBV300000003":
        continue
    kind = "stop"
    if path.endswith("_start"):
        kind = "right" if body.get("panLeft", 0) < 0 else "zoom in" if body.get("zoomIn", 0) > 0 else "other"
    moves.append((kind, body.get("controlToken")))
kinds = [kind for kind, _ in moves]
if kinds != ["right", "stop", "zoom in", "stop"]:
    sys.exit(f"the service got {kinds}; right, stop, zoom in, stop was expected")
if len({token for _, token in moves}) != 1 or not moves[0][1]:
    sys.exit("the moves did not all carry the one control token")
PY
