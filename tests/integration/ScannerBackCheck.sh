# Sourced by StepsScript.sh after scanner-back.steps (--then): the scanner asked about the camera NBVB0000000B
# once for each time the label was in view (twice), not again on its own when the person came back to it.
record=$(localcloud_control GET requests) || exit 1
python3 - "$record" <<'PY' || exit 1
import json, sys
entries = json.loads(sys.argv[1])["data"]
queries = [e.get("body") for e in entries if e.get("path") == "/v1/udms/device/get_device_protocol"]
asked = [q for q in queries if isinstance(q, dict) and q.get("deviceSn") == "NBVB0000000B"]
if len(asked) != 2:
    sys.exit(f"the label was read {len(asked)} times, not twice: {queries}")
PY
