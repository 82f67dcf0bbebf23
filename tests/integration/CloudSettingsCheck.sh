# Sourced by StepsScript.sh after cloud-settings.steps (--then): the settings page of the demo cloud camera loaded
# its facts from the service (version, storage, recording mode, motion, perimeter and cover alarm, all for
# NBV300000003 channel 0), its scenes page asked the camera's scenes, the upgrade, abilities, information,
# Wi-Fi (the camera's networks and the join) and transfer pages were reached, and the Wi-Fi password never
# reached the program's log.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
paths, methods = [], []
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if not isinstance(body, dict) or body.get("deviceSn") != "NBV300000003":
        continue
    paths.append(entry.get("path", ""))
    if entry.get("path") == "/v1/udms/trans_cmd":
        try:
            methods.append(json.loads(body.get("data", "{}")).get("method"))
        except ValueError:
            pass
for path in ("/v1/udms/device/firmware/get_version", "/v1/udms/device/media/get_record_model",
             "/v1/udms/scene/device_list"):
    if path not in paths:
        sys.exit(f"the service never got {path} for the camera; it got {sorted(set(paths))}")
for method in ("storage_get_info", "mdetect_get_param", "ivp_rl_get_param", "ivp_hide_get_param",
               "ifconfig_get_inet", "ifconfig_wifi_list_ap", "ifconfig_wifi_connect"):
    if method not in methods:
        sys.exit(f"the camera never got {method}; it got {methods}")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
for text in ("Firmware version", "Cover alarm", "Garden camera", "Motion detection", "Device information",
             "Wi-Fi settings", "Office-Net", "Wi-Fi password", "Transfer device", "Phone contacts"):
    if text not in log:
        sys.exit(f"no dump shows {text!r}")
# The home Wi-Fi password crossed the service but is never written out.
if "office-pass-9" in log:
    sys.exit("the program's log holds the Wi-Fi password")
PY
