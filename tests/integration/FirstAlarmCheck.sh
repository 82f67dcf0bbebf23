# Sourced by StepsScript.sh after first-alarm.steps (--then): the camera NBV100000001 took the alarm, motion
# detection, the sensitivity and, last, all day over its data channel, and the dumps show both pages and the
# picker's alert.
keys=(bAlarmEnable bMDEnable nMDSensitivity alarmTime0)
values=()
for key in "${keys[@]}"; do
  values+=("$(localcloud_control GET "device_setting?serial=NBV100000001&channel=0&key=$key")") || exit 1
done
python3 - "$home/program.log" "${values[@]}" <<'PY' || exit 1
import json, sys
alarm, motion, sensitivity, time = (json.loads(a).get("data", {}).get("value") for a in sys.argv[2:6])
if alarm not in ("1", 1):
    sys.exit(f"the camera's alarm was not switched on: bAlarmEnable {alarm!r}")
if motion not in ("1", 1):
    sys.exit(f"the camera's motion detection was not switched on: bMDEnable {motion!r}")
if not (isinstance(sensitivity, str) and sensitivity.isdigit() and 1 <= int(sensitivity) <= 100):
    sys.exit(f"the camera never took a sensitivity: nMDSensitivity {sensitivity!r}")
if time != "00:00:00-23:59:59":
    sys.exit(f"the camera's protection time is not all day again: alarmTime0 {time!r}")
log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
for text in ("Protection time", "Motion detection", "Alarm sound", "Motion sensitivity", "Start time", "End time",
             "Save"):
    if f'"{text}"' not in log:
        sys.exit(f"no dump shows {text!r}")
import re
if not set(re.findall(r'"(\d\d:\d\d:\d\d)"', log)) - {"00:00:00", "23:59:59"}:
    sys.exit("no dump shows the picked start time")
PY
