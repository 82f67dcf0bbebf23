# Sourced by StepsScript.sh after settings-hubs.steps (--then): the recorder NBV200000002 got, through the relay, the
# settings page's two start-up commands in their shapes; the service got the channel's rename; the dumps show the
# new name on the settings page and the first-generation camera's settings rows.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, re, sys
commands = {}
renames = []
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if not isinstance(body, dict):
        continue
    if entry.get("path") == "/relay" and body.get("sn") == "NBV200000002":
        try:
            command = json.loads(body.get("data", "{}"))
        except ValueError:
            continue
        commands.setdefault(command.get("method"), []).append(command.get("param"))
    if entry.get("path") == "/v1/udms/device/edit_qmv_channel_name":
        renames.append(body)
expected = {"dev_get_hwinfo": {}, "dev_update_check": {"method": "http", "url": "wt", "port": 1001, "type": "sctrl"}}
for method, param in expected.items():
    if param not in commands.get(method, []):
        sys.exit(f"the recorder never got {method} {param}; it got {commands}")
if renames != [{"deviceSn": "NBV200000002", "channelName": "Dock gate", "channelId": 0}]:
    sys.exit(f"the service got the renames {renames}")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
# The settings page's header title (not the alert's field) carries the new name.
if not re.search(r'UILabel \(15, 89, [^)]*\) "Dock gate"', log):
    sys.exit("the settings page's header never showed the new name")
for text in ("Firmware version", "Alarm settings", "Advanced settings", "Dock gate", "NBV200000002_1", "Front door", "Storage",
             "NBV100000001"):
    if f'"{text}"' not in log:
        sys.exit(f"no dump shows {text!r}")
PY
