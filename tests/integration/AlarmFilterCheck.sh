# Sourced by StepsScript.sh with the service still running (alarm-filter.steps): the alarm was pushed, the
# filter asked for the month's bitmap of the motion alarms, and the list was asked again for the garden camera
# alone, with no day.
if ! grep -q '"pushed": *true' "$home/raised.json" 2>/dev/null; then
  echo "the alarm was not pushed: $(cat "$home/raised.json" 2>/dev/null)"; return 1
fi
requests=$(localcloud_control GET requests) || return 1
python3 - "$requests" <<'PY' || return 1
import json, sys
requests = json.loads(sys.argv[1])
requests = requests.get("data", requests) if isinstance(requests, dict) else requests
masks = [r["body"] for r in requests if r["path"] == "/v1/uac/alarm_msg/date_mask"]
if not masks or masks[0].get("alarmCategories") != "MOTION_DETECTION" or len(str(masks[0].get("yearMonth"))) != 6:
    sys.exit(f"no month bitmap of the motion alarms was asked for: {masks}")
lists = [r["body"] for r in requests if r["path"] == "/v1/uac/alarm_msg/list"]
filtered = [b for b in lists if "devices" in b]
if not filtered:
    sys.exit(f"the list was never asked with the filter: {lists}")
last = filtered[-1]
if [d.get("deviceSn") for d in last["devices"]] != ["NBV300000003"] or "alarmDate" in last:
    sys.exit(f"the filter sent something else than the garden camera with no day: {last}")
PY
