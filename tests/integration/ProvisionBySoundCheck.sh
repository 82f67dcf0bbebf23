# Sourced by StepsScript.sh after provision-by-sound.steps (--then): the service added the camera NBVB0000000B
# (asked about it until it was online, then one add) and the Wi-Fi password shows nowhere in the program's log.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
entries = json.loads(sys.argv[1])["data"]
adds = [e.get("body") for e in entries if e.get("path") == "/v1/udms/device/add"]
queries = [e for e in entries if e.get("path") == "/v1/udms/device/get_device_protocol"]
if len([a for a in adds if isinstance(a, dict) and a.get("deviceSn") == "NBVB0000000B"]) != 1:
    sys.exit(f"the camera was not added once: {adds}")
if len(queries) < 2:
    sys.exit("the progress page did not ask about the camera")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
if "garden-home-24" in log:
    sys.exit("the Wi-Fi password is in the program's log")
PY
