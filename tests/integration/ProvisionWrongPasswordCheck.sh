# Sourced by StepsScript.sh after provision-wrong-password.steps (--then): the progress page asked about the camera
# NBVB0000000B until it gave up (19 queries in its 58 s), nothing was added, and neither password the person typed
# shows in the program's log.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
entries = json.loads(sys.argv[1])["data"]
adds = [e.get("body") for e in entries if e.get("path") == "/v1/udms/device/add"]
queries = [e for e in entries if e.get("path") == "/v1/udms/device/get_device_protocol"
           and isinstance(e.get("body"), dict) and e["body"].get("deviceSn") == "NBVB0000000B"]
if adds:
    sys.exit(f"a camera that never came online was added: {adds}")
# One query by the scanner, then the progress page's.
if not 15 <= len(queries) - 1 <= 19:
    sys.exit(f"the progress page asked {len(queries) - 1} times before it gave up")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
if "garden-home-99" in log:
    sys.exit("the Wi-Fi password is in the program's log")
PY
