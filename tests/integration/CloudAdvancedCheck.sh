# Sourced by StepsScript.sh after cloud-advanced.steps (--then): the camera keeps what the pages set (its status
# light off, a plan of time segments running all day on all seven days), and the storage page read the card.
setting() { localcloud_control GET "device_setting?serial=NBV300000003&channel=0&key=$1"; }
led=$(setting led) || exit 1
plan=$(setting record) || exit 1
record=$(localcloud_control GET requests) || exit 1
python3 - "$led" "$plan" "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
led = json.loads(sys.argv[1])["data"]["value"]
if not isinstance(led, dict) or str(led.get("status")) != "2":
    sys.exit(f"the camera's status light is not off: {led}")
plan = json.loads(sys.argv[2])["data"]["value"]
if not isinstance(plan, dict) or plan.get("type") != "DAY_PARTING":
    sys.exit(f"the camera records no time segments: {plan}")
days = plan.get("time")
if not isinstance(days, list) or len(days) != 7:
    sys.exit(f"the plan is not seven days: {days}")
for day in days:
    if not isinstance(day, dict) or day.get("startTime") != "000000" or day.get("endTime") != "235900":
        sys.exit(f"a day of the plan is not all day: {day}")
methods = []
for entry in json.loads(sys.argv[3])["data"]:
    body = entry.get("body")
    if isinstance(body, dict) and entry.get("path") == "/v1/udms/trans_cmd" and body.get("deviceSn") == "NBV300000003":
        try:
            methods.append(json.loads(body.get("data", "{}")).get("method"))
        except ValueError:
            pass
if "storage_get_info" not in methods:
    sys.exit(f"the storage page never asked the card: {methods}")
log = open(sys.argv[4], encoding="utf-8", errors="replace").read()
for text in ("Status light", "Quick setting", "Time every day", "11.8G/29.7G"):
    if text not in log:
        sys.exit(f"no dump shows {text!r}")
PY
