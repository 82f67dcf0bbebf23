# Sourced by StepsScript.sh after second-gen-alarm.steps (--then): the camera NBVD0000000D got, through the relay,
# the mode change to region intrusion and back to motion detection, and the saved schedule, which it keeps; the
# dumps show the alarm page's rows, the mode sheet, the pop-up and the schedule editor.
record=$(localcloud_control GET requests) || exit 1
kept=$(localcloud_control GET "device_setting?serial=NBVD0000000D&channel=0&key=cmd:mdetect") || exit 1
python3 - "$record" "$kept" "$home/program.log" <<'PY' || exit 1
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
for method in ("mdetect_get_param", "ivp_rl_set_param", "mdetect_set_param"):
    if method not in methods:
        sys.exit(f"the camera never got {method}; it got {methods}")
region_on = [c for c in commands if c.get("method") == "ivp_rl_set_param" and c.get("param", {}).get("bEnable") in (True, 1)]
if not region_on:
    sys.exit("the mode change never turned region intrusion on")
saved = [c for c in commands if c.get("method") == "mdetect_set_param" and "task" in json.dumps(c.get("param", {}))]
if not saved:
    sys.exit("the schedule was never saved")
kept = json.loads(sys.argv[2]).get("data", {}).get("value")
if not isinstance(kept, dict) or not kept.get("bEnable") or "task" not in kept:
    sys.exit(f"the camera does not keep motion detection armed with its schedule: {kept}")
log = open(sys.argv[3], encoding="utf-8", errors="replace").read()
for text in ("Sensitivity", "Alarm schedule", "No alarm", "Motion sensitivity", "Arming schedule", "Same time every day"):
    if f'"{text}"' not in log:
        sys.exit(f"no dump shows {text!r}")
PY
