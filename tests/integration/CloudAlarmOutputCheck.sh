# Sourced by StepsScript.sh after cloud-alarm-output.steps (--then): the camera NBV300000003 was asked its audio
# output and keeps what the page set (the alarm sound on, the volume lowered from 60 by the drag), and the dumps
# show the page's volume row before and after.
record=$(localcloud_control GET requests) || exit 1
kept=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=cmd:ao") || exit 1
python3 - "$record" "$kept" "$home/program.log" <<'PY' || exit 1
import json, re, sys
methods = []
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if isinstance(body, dict) and entry.get("path") == "/v1/udms/trans_cmd" and body.get("deviceSn") == "NBV300000003":
        try:
            methods.append(json.loads(body.get("data", "{}")).get("method"))
        except ValueError:
            pass
if "ao_get_param" not in methods:
    sys.exit(f"the page never read the audio output: {methods}")
if methods.count("ao_set_param") < 2:
    sys.exit(f"the switch and the volume were not both sent: {methods}")
kept = json.loads(sys.argv[2])["data"]["value"]
if not isinstance(kept, dict) or kept.get("bEnable") is not True:
    sys.exit(f"the camera's alarm sound is not on: {kept}")
gain = kept.get("aoGain")
if not isinstance(gain, int) or not 0 <= gain < 60:
    sys.exit(f"the camera's volume was not lowered: {kept}")
log = open(sys.argv[3], encoding="utf-8", errors="replace").read()
if "\"60%\"" not in log or f"\"{gain}%\"" not in log:
    sys.exit(f"the dumps do not show the volume row at 60% and then at {gain}%")
PY
