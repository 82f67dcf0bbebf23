# Sourced by WindowPictureSteps.sh after ptz-window.steps (--then): the head of each demo device steered there
# turned one step right, whichever way its command went (data channel, relay, service).
for serial in NBV100000001 NBV200000002 NBV300000003; do
  head=$(localcloud_control GET "device_setting?serial=$serial&channel=0&key=ptz_pan") || exit 1
  python3 - "$serial" "$head" <<'PY' || exit 1
import json, sys
serial, head = sys.argv[1], json.loads(sys.argv[2])["data"]["value"]
if head != "-1":
    sys.exit(f"{serial}'s head points at pan {head}; one step right (pan -1) was expected")
PY
done
