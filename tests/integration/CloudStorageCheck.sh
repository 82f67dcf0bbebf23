# Sourced by StepsScript.sh after cloud-storage.steps (--then): for "Garden camera" (NBV300000003, channel 0) the
# service got both package lists, the recording state as a number's channel, one enable of a waiting package and
# the two switches, off then on; the dumps show the package in effect, paused in between.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" "$home/program.log" <<'PY' || exit 1
import json, sys
base = "/v1/udms/"
got = []
for entry in json.loads(sys.argv[1])["data"]:
    body = entry.get("body")
    if isinstance(body, dict) and body.get("deviceSn") == "NBV300000003" and entry.get("path", "").startswith(base):
        got.append((entry["path"][len(base):], body))
paths = [path for path, _ in got]
lists = {json.dumps(body.get("status")) for path, body in got if path == "cloud_storage_package/list"}
if not {"[0]", "[1]"} <= lists:
    sys.exit(f"the service never got both package lists: {sorted(lists)}")
states = [body for path, body in got if path == "device/get_cloud_storage_status"]
if not states or any(not isinstance(body.get("channelId"), int) or body["channelId"] != 0 for body in states):
    sys.exit(f"the recording state was not asked for channel 0 as a number: {states}")
enables = [body for path, body in got if path == "cloud_storage_package/enable"]
if len(enables) != 1 or not enables[0].get("packageId"):
    sys.exit(f"the service did not get one enable of a package: {enables}")
switches = [body.get("status") for path, body in got if path == "device/update_cloud_storage_status"]
if switches != ["CLOSE", "OPEN"]:
    sys.exit(f"the recording was not switched off and on: {switches}")
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
for text in ("Queued", "30-day loop, a year (paused)", "Used 0 days | 365 days left"):
    if text not in log:
        sys.exit(f"no dump shows {text!r}")
PY
