# Sourced by PtzPageSteps.sh's StepsScript.sh after ptz-page.steps (--then): the page's video played the camera's test
# picture in its window under the bar (the picture the steps took there), the whole preset list showed the presets
# the simulated head holds at first start and the one the steps set, and the head was asked, by the camera's road,
# for each tab's data, to keep preset 4 where the pad had turned it (one step right) and to go to the presets
# tapped (4, then "Driveway", number 2, each at speed 254), where it points now (PanTilt.h: pan -6 for "Driveway").
"$PTZ_PAGE_CHECKER" --split 1 "$PTZ_PAGE_PICTURES/ptz-page-video.png" || { echo "the PTZ page's video did not play"; exit 1; }
log="$home/program.log"
for name in Gate Driveway Garden "Back door" "Preset(4)"; do
  grep -q "^UILabel .* \"$name\"$" "$log" || { echo "the preset \"$name\" of the head was not listed"; exit 1; }
done
record=$(localcloud_control GET requests) || exit 1
head_pan=$(localcloud_control GET "device_setting?serial=$PTZ_PAGE_SERIAL&channel=0&key=ptz_pan") || exit 1
head_state=$(localcloud_control GET "device_setting?serial=$PTZ_PAGE_SERIAL&channel=0&key=cmd:ptz") || exit 1
python3 - "$PTZ_PAGE_SERIAL" "$PTZ_PAGE_ROAD" "$record" "$head_pan" "$head_state" <<'PY' || exit 1
import json, sys
serial, road, record = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])["data"]
pan, state = json.loads(sys.argv[4])["data"]["value"], json.loads(sys.argv[5])["data"]["value"]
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
kept = [command.get("param", {}) for command in commands if command.get("method") == "ptz_preset_set"]
if [param.get("presetno") for param in kept] != [4]:
    sys.exit(f"the presets set were {kept}; number 4 once was expected")
locate = [command.get("param", {}) for command in commands if command.get("method") == "ptz_preset_locate"]
if [(param.get("presetno"), param.get("movespeed")) for param in locate] != [(4, 254), (2, 254)]:
    sys.exit(f"the presets called up were {locate}; 4, then Driveway (2), at speed 254 were expected")
new = [preset for preset in state.get("presets", []) if preset.get("presetno") == 4]
if not new or (new[0].get("pan"), new[0].get("tilt")) != (-1, 0):
    sys.exit(f"preset 4 keeps {new}; the place one step right of home (pan -1, tilt 0) was expected")
if pan != "-6":
    sys.exit(f"the head points at pan {pan} after Driveway was called up; -6 was expected")
PY
