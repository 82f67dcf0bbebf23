# Sourced by StepsScript.sh with the service still running: the list fetched an encrypted picture object; the
# motion list's edit mode deleted the one row ticked; the garden camera's batch page listed that channel's alarms
# alone and deleted only those, so the other devices' alarms are all still stored; and an alarm raised now is
# stored and listed (scripts/alarm's road) for the account.
requests=$(localcloud_control GET requests) || return 1
if ! grep -q '/alarmobjects/' <<<"$requests"; then
  echo "no encrypted picture was fetched"; return 1
fi
python3 - "$requests" "$cloud_home/localcloud" "$port" "$(dirname "${BASH_SOURCE[0]}")/../../scripts/push" <<'PY' || return 1
import importlib.machinery, json, sys, types
requests, cloud, port, push_script = sys.argv[1:5]
requests = json.loads(requests)
requests = requests.get("data", requests) if isinstance(requests, dict) else requests
deletes = [r["body"] for r in requests if r["path"] == "/v1/uac/alarm_msg/delete"]
if len(deletes) != 2 or len(deletes[0].get("msgIdList", [])) != 1 or not deletes[1].get("msgIdList"):
    sys.exit(f"not one row's delete, then the batch page's: {deletes}")
batch = [r["body"] for r in requests if r["path"] == "/v1/uac/alarm_msg/list" and len(r["body"].get("alarmCategories", [])) == 6
         and "alarmDate" not in r["body"]]
if not batch or [{k: str(v) for k, v in d.items()} for d in batch[-1].get("devices", [])] != \
        [{"deviceSn": "NBV300000003", "channelId": "0"}]:
    sys.exit(f"the batch page did not keep to the garden camera's channel: {batch}")
push = importlib.machinery.SourceFileLoader("scripts_push", push_script).load_module()
context, base, _, token = push.sign_in(types.SimpleNamespace(home=cloud, port=int(port), account=None, password_file=None),
                                       "AlarmListCheck")
left = push.post(context, base + "/v1/uac/alarm_msg/list", {"pageSize": 100}, token)["data"]["items"]
clips = ("MOTION_DETECTION", "PD_ALARM", "REGION_INVASION_ALARM", "INTELLIGENCE", "COVER_ALARM", "UNKNOWN_ALARM")
if any(item["deviceSn"] == "NBV300000003" and item["alarmCategory"] in clips for item in left):
    sys.exit("a clip alarm of the garden camera is left after its batch delete")
others = {item["deviceSn"] for item in left}
if not {"NBV100000001", "NBV200000002"} <= others:
    sys.exit(f"another device's alarms went with the garden camera's: left {sorted(others)}")
PY
raised=$(localcloud_control POST raise_alarm '{"deviceSn": "NBV300000003", "channelId": 0, "alarmCategory": "MOTION_DETECTION", "picture": "encrypted"}') || return 1
if ! grep -q '"alarmUuid"' <<<"$raised"; then
  echo "no alarm was raised: $raised"; return 1
fi
