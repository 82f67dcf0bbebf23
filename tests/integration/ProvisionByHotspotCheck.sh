# Sourced by StepsScript.sh after provision-by-hotspot.steps (--then): the camera took its first password and the
# chosen network over its hotspot, was added with user "admin" and that password, and neither password reached
# the program's log.
joined=$(localcloud_control GET "device_setting?serial=HSSETUP001&key=cmd%3Ahotspot_join") || exit 1
record=$(localcloud_control GET requests) || exit 1
python3 - "$joined" "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
joined = json.loads(sys.argv[1])["data"]["value"]
if joined != {"name": "Garden-Home"}:
    sys.exit(f"the camera was not given the network: {joined}")
methods = []
for entry in json.loads(sys.argv[2])["data"]:
    body = entry.get("body")
    if entry.get("path") == "/relay" and isinstance(body, dict):
        methods.append(json.loads(body.get("data", "{}")).get("method"))
for wanted in ("account_get_users", "account_modify_user", "ifconfig_wifi_list_ap", "ifconfig_wifi_apconfig"):
    if wanted not in methods:
        sys.exit(f"the camera never got {wanted}: {methods}")
adds = [entry.get("body") for entry in json.loads(sys.argv[2])["data"] if entry.get("path") == "/v1/udms/device/add"]
if not any(isinstance(body, dict) and body.get("deviceSn") == "HSSETUP001" and body.get("deviceUser") == "admin"
           and body.get("devicePassword") == "Setup-pass-1" for body in adds):
    sys.exit(f"the camera was not added with its administrator login: {adds}")
log = open(sys.argv[3], encoding="utf-8", errors="replace").read()
for secret in ("Setup-pass-1", "garden-home-24"):
    if secret in log:
        sys.exit(f"a password is in the program's log: {secret}")
PY
