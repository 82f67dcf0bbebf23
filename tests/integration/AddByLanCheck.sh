# Sourced by StepsScript.sh after add-by-lan.steps (--then): the service got the two adds the list made (the
# factory-fresh camera with the password it was activated with and the user "admin", the cloud camera by its
# code alone), both succeeded, and the new password shows nowhere in the program's log.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
adds = {}
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if entry.get("path") == "/v1/udms/device/add" and isinstance(body, dict):
        adds[body.get("deviceSn")] = body
fresh, cloud = adds.get("NBV800000008"), adds.get("NBV770000077")
if not fresh or fresh.get("deviceUser") != "admin" or fresh.get("devicePassword") != "Fresh-pass-9" \
        or fresh.get("accessProtocol") != "ROROZEDA2":
    sys.exit(f"the fresh camera's add was not as activated: {fresh}")
if not cloud or cloud.get("accessProtocol") != "PUBLICCLOUD" or not cloud.get("validateCode") or "devicePassword" in cloud:
    sys.exit(f"the cloud camera was not added by its code: {cloud}")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
if "Fresh-pass-9" in log:
    sys.exit("the new password is in the program's log")
PY
