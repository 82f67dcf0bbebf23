# Sourced by StepsScript.sh after second-gen-settings.steps (--then): the camera NBVD0000000D got, through the relay,
# the settings page's firmware queries, the advanced page's four, the address page's and vehicle mode's reads, and
# the dumps show the pages' texts.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
methods = []
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if entry.get("path") != "/relay" or not isinstance(body, dict) or body.get("sn") != "NBVD0000000D":
        continue
    try:
        methods.append(json.loads(body.get("data", "{}")).get("method"))
    except ValueError:
        pass
for method in ("dev_get_hwinfo", "dev_update_check", "chnosd_get_param", "image_get_ability", "image_get_adjust_param",
               "ifconfig_get_inet", "image_get_expertsetting_param"):
    if method not in methods:
        sys.exit(f"the camera never got {method}; it got {methods}")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
for text in ("Hall camera", "NBVD0000000D", "Firmware version", "Flip picture", "Change device password", "Automatic address (DHCP)",
             "Vehicle mode"):
    if text not in log:
        sys.exit(f"no dump shows {text!r}")
PY
