# Sourced by StepsScript.sh after second-image-time.steps (--then): the relay took the camera's day and night in the
# timed mode and its new time zone, and the camera keeps the zone.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
commands = []
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if entry.get("path") != "/relay" or not isinstance(body, dict):
        continue
    try:
        commands.append(json.loads(body.get("data", "{}")))
    except ValueError:
        pass
def sent(method):
    return [c for c in commands if isinstance(c, dict) and c.get("method") == method]
dayNight = sent("image_set_dncut_param")
if not dayNight:
    sys.exit(f"the relay never got the day and night; it got {[c.get('method') for c in commands if isinstance(c, dict)]}")
param = dayNight[-1].get("param", {})
if param.get("daynightMode") != "timer":
    sys.exit(f"the day and night went without the timed mode: {param}")
zones = [c.get("param", {}).get("tz") for c in sent("dev_stime")]
if "+05:45" not in zones:
    sys.exit(f"the relay never got the zone +05:45: {zones}")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
for text in ("Day starts", "Day ends", "Time zone", "Date format"):
    if text not in log:
        sys.exit(f"no dump shows {text!r}")
PY
