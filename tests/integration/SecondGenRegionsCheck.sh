# Sourced by StepsScript.sh after second-gen-regions.steps (--then): the camera NBVD0000000D got both editors' sets
# through the relay and keeps what they drew: the motion rectangle pulled in from the full frame by its corner
# ("md" sent beside "channelid", neither kept as a member), and one trip-wire line from side A to side B, 100 pt
# long through the picture's centre; the dumps show both editors.
record=$(localcloud_control GET requests) || exit 1
motion=$(localcloud_control GET "device_setting?serial=NBVD0000000D&channel=0&key=cmd:mdetect") || exit 1
region=$(localcloud_control GET "device_setting?serial=NBVD0000000D&channel=0&key=cmd:ivp_rl") || exit 1
python3 - "$record" "$motion" "$region" "$home/program.log" <<'PY' || exit 1
import json, sys
commands = []
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if entry.get("path") != "/relay" or not isinstance(body, dict) or body.get("sn") != "NBVD0000000D":
        continue
    try:
        commands.append(json.loads(body.get("data", "{}")))
    except ValueError:
        pass
methods = [c.get("method") for c in commands if isinstance(c, dict)]
for method in ("mdetect_get_param", "mdetect_set_param", "ivp_rl_get_param", "ivp_rl_set_param"):
    if method not in methods:
        sys.exit(f"the camera never got {method}; it got {methods}")
drawn = [c for c in commands if c.get("method") == "mdetect_set_param" and "rects" in c.get("param", {}).get("md", {})]
if not drawn or "channelid" not in drawn[-1]["param"]:
    sys.exit(f"the motion editor's set did not send \"rects\" in \"md\" beside \"channelid\": {drawn}")
value = lambda text: json.loads(text)["data"]["value"]
motion, region = value(sys.argv[2]), value(sys.argv[3])
if not isinstance(motion, dict) or "md" in motion or "channelid" in motion:
    sys.exit(f"the camera keeps the command's wrapping as members: {motion}")
rects = motion.get("rects")
if not isinstance(rects, list) or len(rects) != 1:
    sys.exit(f"the camera does not keep one motion rectangle: {rects}")
r = rects[0]
# Full frame 8192 x 8192 on a 375 x 281.25 canvas; the corner dragged 90 pt left and 70 pt up.
if not (abs(r["x"]) < 1 and abs(r["y"]) < 1 and 5000 < r["w"] < 7500 and 5000 < r["h"] < 7500):
    sys.exit(f"the rectangle was not pulled in by its corner: {r}")
lines = [e for e in region.get("stRegion", []) if isinstance(e, dict) and len(e.get("stPoints", [])) == 2]
if len(lines) != 1 or lines[0].get("nIvpCheckMode") != 0 or lines[0].get("type") != 1:
    sys.exit(f"the camera does not keep one line from A to B: {region.get('stRegion')}")
(a, b) = lines[0]["stPoints"]
# 100 pt at 8192 / 375 units a point, level, through the centre (4096, 4096).
if not (abs(a["y"] - b["y"]) < 1 and 2000 < abs(b["x"] - a["x"]) < 2300 and abs(a["y"] - 4096) < 100
        and abs((a["x"] + b["x"]) / 2 - 4096) < 100):
    sys.exit(f"the line is not 100 pt long through the centre: {lines[0]}")
if "channelid" in region:
    sys.exit(f"the camera keeps \"channelid\" as a member: {region}")
log = open(sys.argv[4], encoding="utf-8", errors="replace").read()
for title in ("\"Detection area\"", "\"Trip-wire lines\"", "\"Trip-wire line\""):
    if title not in log:
        sys.exit(f"the dumps do not show {title}")
PY
