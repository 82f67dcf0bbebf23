# Sourced by StepsScript.sh after cloud-alarm.steps (--then): the camera NBV300000003 keeps what the detection alarm
# page set (person detection armed with the grids off and perimeter detection off, the new sensitivity, auto
# tracking on, Monday's slot from 02:00) and the volume the alarm output page lowered from 60; the dumps show the
# person detection form with the sensitivity row before and after.
record=$(localcloud_control GET requests) || exit 1
motion=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=cmd:mdetect") || exit 1
perimeter=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=cmd:ivp_rl") || exit 1
trace=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=cmd:ptz_trace") || exit 1
audio=$(localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=cmd:ao") || exit 1
python3 - "$record" "$motion" "$perimeter" "$trace" "$audio" "$home/program.log" <<'PY' || exit 1
import json, sys
methods = []
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if isinstance(body, dict) and entry.get("path") == "/v1/udms/trans_cmd" and body.get("deviceSn") == "NBV300000003":
        try:
            methods.append(json.loads(body.get("data", "{}")).get("method"))
        except ValueError:
            pass
for method, least in (("ivp_rl_set_param", 1), ("ptz_trace_set_param", 1), ("mdetect_set_param", 3), ("ao_set_param", 1)):
    if methods.count(method) < least:
        sys.exit(f"fewer than {least} {method} sent: {methods}")
value = lambda text: json.loads(text)["data"]["value"]
motion, perimeter, trace, audio = (value(text) for text in sys.argv[2:6])
if not isinstance(motion, dict) or motion.get("bEnable") is not True or motion.get("bEnableSMD") is not True:
    sys.exit(f"the camera does not arm person detection: {motion}")
if motion.get("bUseGrids") is not False:
    sys.exit(f"the grids were not written off: {motion}")
sensitivity = motion.get("sensitivity")
if not isinstance(sensitivity, int) or not 3 < sensitivity <= 100:
    sys.exit(f"the camera's sensitivity was not raised from 3: {motion}")
monday = [slot for slot in motion.get("task", {}).get("time", []) if slot.get("week") == "Mon"]
if len(monday) != 1 or monday[0].get("begin_hour") != 2:
    sys.exit(f"Monday's slot does not begin at 02:00: {motion.get('task')}")
if not isinstance(perimeter, dict) or perimeter.get("bEnable") is not False or "channelid" in perimeter or "channelId" in perimeter:
    sys.exit(f"the camera's perimeter detection is not off as sent: {perimeter}")
if not isinstance(trace, dict) or trace.get("autoEnable") is not True or trace.get("sens") != 100:
    sys.exit(f"the camera's auto tracking is not on: {trace}")
gain = audio.get("aoGain") if isinstance(audio, dict) else None
if not isinstance(gain, int) or not 0 <= gain < 60:
    sys.exit(f"the camera's volume was not lowered: {audio}")
log = open(sys.argv[6], encoding="utf-8", errors="replace").read()
if "\"Person detection\"" not in log or "\"3\"" not in log or f"\"{sensitivity}\"" not in log:
    sys.exit(f"the dumps do not show the person detection form with the sensitivity at 3 and then at {sensitivity}")
PY
