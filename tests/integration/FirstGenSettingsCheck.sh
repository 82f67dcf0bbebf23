# Sourced by StepsScript.sh after first-gen-settings.steps (--then): the camera NBV100000001 took the flip and the
# zone over its data channel, the service keeps its new nickname, and the dumps show the pages' rows.
flip=$(localcloud_control GET "device_setting?serial=NBV100000001&channel=0&key=effect_flag") || exit 1
zone=$(localcloud_control GET "device_setting?serial=NBV100000001&channel=-1&key=timezone") || exit 1
record=$(localcloud_control GET requests) || exit 1
python3 - "$flip" "$zone" "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
flip, zone = (json.loads(a).get("data", {}).get("value") for a in sys.argv[1:3])
if flip not in ("6", 6):
    sys.exit(f"the camera's picture was not flipped: effect_flag {flip!r}")
if zone not in ("5", 5):
    sys.exit(f"the camera did not take the zone UTC+05:00: timezone {zone!r}")
renames = [e.get("body") for e in json.loads(sys.argv[3])["data"] if e.get("path", "").endswith("edit_device_qmv")]
if not any(isinstance(b, dict) and b.get("deviceSn") == "NBV100000001" and b.get("deviceName") == "Front porch" for b in renames):
    sys.exit(f"the service never got the new nickname: {renames}")
log = open(sys.argv[4], encoding="utf-8", errors="replace").read()
for text in ("Flip picture", "Change device password", "Network time", "Date format", "UTC+05:00", "Storage status",
             "Recording mode", "Device user", "Serial number"):
    if f'"{text}"' not in log:
        sys.exit(f"no dump shows {text!r}")
PY
