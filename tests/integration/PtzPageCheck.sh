# Sourced by PtzPageSteps.sh's StepsScript.sh after ptz-page.steps (--then): the page's video played the camera's test
# picture in its window under the bar (the picture the steps took there), the whole preset list showed the presets
# the simulated head holds at first start, and the head was asked, by the camera's road, for each tab's data and to
# go to the preset tapped ("Driveway", number 2, at speed 254).
"$PTZ_PAGE_CHECKER" --split 1 "$PTZ_PAGE_PICTURES/ptz-page-video.png" || { echo "the PTZ page's video did not play"; exit 1; }
log="$home/program.log"
for name in Gate Driveway Garden "Back door"; do
  grep -q "^UILabel .* \"$name\"$" "$log" || { echo "the preset \"$name\" of the head was not listed"; exit 1; }
done
record=$(localcloud_control GET requests) || exit 1
python3 - "$PTZ_PAGE_SERIAL" "$PTZ_PAGE_ROAD" "$record" <<'PY' || exit 1
import json, sys
serial, road, record = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])["data"]
commands = []
for entry in record:
    path, body = entry.get("path", ""), entry.get("body")
    if not isinstance(body, dict) or not isinstance(body.get("data"), str):
        continue
    if road == "cloud" and path == "/v1/udms/send_ptz_cmd" and body.get("deviceSn") == serial:
        commands.append(json.loads(body["data"]))
    elif road == "relay" and path == "/relay" and body.get("sn") == serial:
        commands.append(json.loads(body["data"]))
methods = [command.get("method") for command in commands]
for wanted in ["ptz_ability_get", "ptz_presets_get", "ptz_patrols_get", "ptz_trail_get", "ptz_guard_get",
               "ptz_time_task_get", "ptz_preset_locate"]:
    if wanted not in methods:
        sys.exit(f"the head was never asked {wanted} by the {road} road; it got {methods}")
locate = [command for command in commands if command.get("method") == "ptz_preset_locate"]
param = locate[0].get("param", {})
if param.get("presetno") != 2 or param.get("movespeed") != 254:
    sys.exit(f"the preset called up was {param}; Driveway (2) at speed 254 was expected")
PY
