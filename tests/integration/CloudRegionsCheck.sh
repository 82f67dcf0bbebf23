# Sourced by StepsScript.sh after cloud-regions.steps (--then): the camera NBV300000003 got both drawing pages'
# sets through "trans_cmd" and keeps what they drew: the full-frame rectangle and the added one, moved right and
# down, inside its 22 x 18 space; the perimeter's tapped-out area and the line from side A to side B; the realtime
# request for window 1 went out before each page; the dumps show both pages.
record=$(localcloud_control GET requests) || exit 1
motion=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=cmd:mdetect") || exit 1
perimeter=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=cmd:ivp_rl") || exit 1
python3 - "$record" "$motion" "$perimeter" "$home/program.log" <<'PY' || exit 1
import json, sys
methods, realtime = [], 0
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if not isinstance(body, dict):
        continue
    if entry.get("path") == "/v1/udms/device/media/get_realtime_url":
        asked = body.get("deviceChannels", [])
        realtime += any(c.get("deviceSn") == "NBV300000003" and c.get("streamId") == 1 for c in asked if isinstance(c, dict))
    if entry.get("path") == "/v1/udms/trans_cmd" and body.get("deviceSn") == "NBV300000003":
        try:
            methods.append(json.loads(body.get("data", "{}")).get("method"))
        except ValueError:
            pass
for method in ("mdetect_set_param", "ivp_rl_set_param"):
    if method not in methods:
        sys.exit(f"the camera never got {method}: {methods}")
if realtime < 2:
    sys.exit(f"the pages asked for the channel's video {realtime} times")
value = lambda text: json.loads(text)["data"]["value"]
motion, perimeter = value(sys.argv[2]), value(sys.argv[3])
rects = motion.get("rects") if isinstance(motion, dict) else None
if not isinstance(rects, list) or len(rects) != 2:
    sys.exit(f"the camera does not keep two rectangles: {rects}")
full, added = rects
if full != {"x": 0, "y": 0, "w": 22, "h": 18}:
    sys.exit(f"the untouched rectangle did not go back as loaded: {full}")
# Added at the canvas's middle, half of it each way, then moved right and down.
if not (added["x"] > 5 and added["y"] > 4 and added["x"] + added["w"] <= 22 and added["y"] + added["h"] <= 18):
    sys.exit(f"the added rectangle was not moved right and down inside the space: {added}")
regions = perimeter.get("stRegion") if isinstance(perimeter, dict) else None
if not isinstance(regions, list) or len(regions) != 2:
    sys.exit(f"the camera does not keep an area and a line: {regions}")
area, line = regions
if area.get("type") != 0 or len(area.get("stPoints", [])) < 3:
    sys.exit(f"the area was not tapped out: {area}")
if line.get("type") != 1 or line.get("nIvpCheckMode") != 0 or len(line.get("stPoints", [])) != 2:
    sys.exit(f"the line does not run from side A to side B: {line}")
if "channelid" in perimeter or "channelId" in perimeter:
    sys.exit(f"the camera keeps the command's channel as a member: {perimeter}")
log = open(sys.argv[4], encoding="utf-8", errors="replace").read()
for shown in ("\"Detection area\"", "\"+ Area\"", "\"A → B\"", "\"Perimeter\""):
    if shown not in log:
        sys.exit(f"the dumps do not show {shown}")
PY
